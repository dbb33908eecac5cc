#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 text. A "character" is a Unicode scalar value; a malformed sequence counts as one U+FFFD.

namespace tindrell {

inline constexpr char32_t kReplacementChar = 0xFFFD;

struct Char {
  char32_t code;
  std::string_view bytes;
  bool valid;
};

/// Removes the first character from `text`, which must not be empty.
Char take_char(std::string_view& text);
std::string encode_utf8(char32_t code);
bool is_valid_utf8(std::string_view text);
/// Malformed sequences become U+FFFD.
std::string repair_utf8(std::string_view text);

size_t count_chars(std::string_view text);
/// The first `count` characters.
std::string truncate_chars(std::string_view text, size_t count);

/// The Unicode White_Space property.
bool is_white_space(char32_t code);
std::string_view trim(std::string_view text);
/// The pieces between runs of white space; none is empty.
std::vector<std::string_view> split_white_space(std::string_view text);
/// The pieces between separators, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator);

struct Halves {
  std::string_view before;
  std::optional<std::string_view> after;  ///< None without a separator.
};
/// Splits at the first separator.
Halves split_once(std::string_view text, char separator);

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_ascii_letter(char c) {
  return ascii_lower(c) >= 'a' && ascii_lower(c) <= 'z';
}
constexpr bool is_ascii_alphanumeric(char c) {
  return is_ascii_digit(c) || is_ascii_letter(c);
}
bool is_ascii(std::string_view text);
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

}  // namespace tindrell
