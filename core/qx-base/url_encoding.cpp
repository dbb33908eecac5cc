/*
 * Decodes and encodes percent escapes and splits a query string into decoded pairs. parse_query
 * cuts the text at its separators first and decodes each half afterwards, so an escaped "&" or "="
 * stays part of a name or value. Decoded values stay in SecretText, while names become ordinary
 * strings.
 */
#include "qx-base/text.h"
#include "qx-base/url.h"

namespace tindrell {
namespace {

SecretText form_decode(std::string_view text) {
  SecretText spaced(text);
  // Plus signs turn into spaces before the escapes are decoded; the other way round, the plus that
  // "%2B" stands for would become a space too.
  std::replace(spaced.data(), spaced.data() + spaced.size(), '+', ' ');
  SecretText decoded = percent_decode(spaced);
  return is_valid_utf8(decoded) ? std::move(decoded) : SecretText(repair_utf8(decoded));
}

}  // namespace

SecretText percent_decode(std::string_view text) {
  SecretText decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const bool escape = text[i] == '%' && i + 2 < text.size();
    const auto high = escape ? hex_digit(text[i + 1]) : std::nullopt;
    const auto low = escape ? hex_digit(text[i + 2]) : std::nullopt;
    decoded.push_back(high && low ? static_cast<char>(*high << 4 | *low) : text[i]);
    if (high && low) i += 2;
  }
  return decoded;
}

SecretText percent_encode(std::string_view text, std::string_view also) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  SecretText encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    // A "%" is escaped only when `also` lists it, so text that must survive a later percent_decode
    // needs it there.
    if (byte < 0x20 || byte > 0x7E || also.contains(c)) {
      encoded.push_back('%');
      encoded.push_back(kDigits[byte >> 4]);
      encoded.push_back(kDigits[byte & 15]);
    } else {
      encoded.push_back(c);
    }
  }
  return encoded;
}

std::vector<QueryPair> parse_query(std::string_view query) {
  std::vector<QueryPair> pairs;
  for (const std::string_view piece : split(query, '&')) {
    if (piece.empty()) continue;
    const auto [name, value] = split_once(piece, '=');
    pairs.push_back({std::string(form_decode(name)), form_decode(value.value_or(""))});
  }
  return pairs;
}

}  // namespace tindrell
