/*
 * Turns bytes into hexadecimal text and back, two digits to a byte with the high half first.
 */
#include "qx-base/bytes.h"

namespace tindrell {

std::string encode_hex(ByteView bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  text.reserve(2 * bytes.size());
  for (const uint8_t byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 15]);
  }
  return text;
}

std::optional<uint8_t> hex_digit(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return std::nullopt;
}

std::optional<Bytes> decode_hex(std::string_view text) {
  // An odd count would leave half a byte over. An empty text is accepted and gives no bytes.
  if (text.size() % 2 != 0) return std::nullopt;
  Bytes bytes(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto high = hex_digit(text[2 * i]);
    const auto low = hex_digit(text[2 * i + 1]);
    if (!high || !low) return std::nullopt;
    // For "a7" the halves are 10 and 7, and 10 << 4 | 7 is 167.
    bytes[i] = static_cast<uint8_t>(*high << 4 | *low);
  }
  return bytes;
}

}  // namespace tindrell
