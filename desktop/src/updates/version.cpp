#include "desktop/src/updates/version.h"

#include "qx-base/numbers.h"
#include "qx-base/text.h"

namespace tindrell::desktop {
namespace {

bool is_identifier(std::string_view text) {
  return !text.empty() && std::ranges::all_of(ascii_lower(text), [](char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'z') || c == '-';
  });
}

std::optional<uint64_t> parse_number(std::string_view text) {
  if (text.size() > 1 && text.starts_with('0')) return std::nullopt;
  return parse_integer<uint64_t>(text);
}

std::optional<Version::Identifier> parse_identifier(std::string_view text) {
  if (!is_identifier(text)) return std::nullopt;
  if (std::ranges::all_of(text, is_ascii_digit)) return parse_number(text);
  return std::string(text);
}

/// Cuts `text` at the first `mark` and gives the dot-separated pieces that followed it.
std::vector<std::string_view> take_suffix(std::string_view& text, char mark) {
  const size_t at = text.find(mark);
  if (at == std::string_view::npos) return {};
  return split(std::exchange(text, text.substr(0, at)).substr(at + 1), '.');
}

}  // namespace

std::optional<Version> Version::parse(std::string_view text) {
  if (!std::ranges::all_of(take_suffix(text, '+'), is_identifier)) return std::nullopt;

  Version version;
  for (const std::string_view piece : take_suffix(text, '-')) {
    std::optional<Identifier> identifier = parse_identifier(piece);
    if (!identifier) return std::nullopt;
    version.pre_release.push_back(*std::move(identifier));
  }
  version.released = version.pre_release.empty();

  const std::vector<std::string_view> pieces = split(text, '.');
  if (pieces.size() != version.numbers.size()) return std::nullopt;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::optional<uint64_t> number = parse_number(pieces[i]);
    if (!number) return std::nullopt;
    version.numbers[i] = *number;
  }
  return version;
}

}  // namespace tindrell::desktop
