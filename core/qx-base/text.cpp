/*
 * Walks UTF-8 text character by character. Decoding rests on take_char, which cuts one character
 * off the front of a view, so the loops here run until their view is empty. Returned views point
 * into the caller's text and last no longer than it does.
 */
#include "qx-base/text.h"

#include <unicode/utf8.h>

#include <algorithm>

#include "qx-base/bytes.h"

namespace tindrell {

Char take_char(std::string_view& text) {
  const ByteView bytes = bytes_of(text.substr(0, U8_MAX_LENGTH));
  size_t length = 0;
  UChar32 code = 0;
  // Advances length by at least one byte even on malformed input, which is what ends the callers'
  // loops, and makes code negative there. The bytes field then still holds the original bytes
  // while code becomes U+FFFD.
  U8_NEXT(bytes.data(), length, bytes.size(), code);
  const bool valid = code >= 0;
  const Char taken{valid ? static_cast<char32_t>(code) : kReplacementChar, text.substr(0, length),
                   valid};
  text.remove_prefix(length);
  return taken;
}

std::string encode_utf8(char32_t code) {
  ByteArray<U8_MAX_LENGTH> bytes{};
  size_t length = 0;
  // The macro checks nothing, so code must be a Unicode scalar value. What take_char returns
  // always is.
  U8_APPEND_UNSAFE(bytes, length, code);
  return std::string(text_of(ByteView(bytes).first(length)));
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    // Tests the flag, not the code, since a properly encoded U+FFFD is valid text.
    if (!take_char(text).valid) return false;
  }
  return true;
}

std::string repair_utf8(std::string_view text) {
  std::string repaired;
  while (!text.empty()) repaired += encode_utf8(take_char(text).code);
  return repaired;
}

size_t count_chars(std::string_view text) {
  size_t count = 0;
  for (; !text.empty(); ++count) take_char(text);
  return count;
}

std::string truncate_chars(std::string_view text, size_t count) {
  std::string_view rest = text;
  for (; count > 0 && !rest.empty(); --count) take_char(rest);
  // What was taken is the difference in size: one character of the three-byte "é!" leaves one
  // byte, so two are kept.
  return std::string(text.substr(0, text.size() - rest.size()));
}

bool is_white_space(char32_t code) {
  constexpr std::u32string_view kSingles = U" \u0085\u00A0\u1680\u2028\u2029\u202F\u205F\u3000";
  return (code >= 0x09 && code <= 0x0D) || (code >= 0x2000 && code <= 0x200A) ||
         kSingles.contains(code);
}

std::string_view trim(std::string_view text) {
  while (!text.empty()) {
    std::string_view rest = text;
    // Decodes from a copy, so that text moves on only past white space.
    if (!is_white_space(take_char(rest).code)) break;
    text = rest;
  }
  // A byte below 0x80 is always a character of its own, so an ASCII end needs no decoding.
  while (!text.empty() && static_cast<uint8_t>(text.back()) < 0x80) {
    if (!is_white_space(static_cast<char32_t>(text.back()))) return text;
    text.remove_suffix(1);
  }
  // The text is empty or ends in a non-ASCII byte here. Decoding runs forwards, so the end of the
  // last word marks where trailing white space such as U+3000 begins.
  const std::vector<std::string_view> words = split_white_space(text);
  if (words.empty()) return {};
  return {text.begin(), words.back().end()};
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  bool in_word = false;
  while (!text.empty()) {
    const Char next = take_char(text);
    const bool continues = in_word;
    in_word = !is_white_space(next.code);
    if (in_word && continues) {
      words.back() = {words.back().begin(), next.bytes.end()};
    } else if (in_word) {
      words.push_back(next.bytes);
    }
  }
  return words;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (true) {
    const size_t end = text.find(separator);
    pieces.push_back(text.substr(0, end));
    // The last piece is stored before returning, so "a," gives "a" and "", and an empty text gives
    // one empty piece.
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

Halves split_once(std::string_view text, char separator) {
  const size_t at = text.find(separator);
  if (at == std::string_view::npos) return {text, std::nullopt};
  return {text.substr(0, at), text.substr(at + 1)};
}

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(bytes_of(text), [](uint8_t byte) { return byte < 0x80; });
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ascii_lower(c);
  return lower;
}

std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = ascii_upper(c);
  return upper;
}

}  // namespace tindrell
