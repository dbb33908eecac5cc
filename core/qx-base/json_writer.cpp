/*
 * Appends JSON text piece by piece to one buffer. Values and opening brackets first go through
 * separate, which decides from the previous piece whether a comma or a line break is due. The
 * caller pairs the brackets and writes a key before each member.
 */
#include "qx-base/json_writer.h"

#include <fmt/core.h>

#include <utility>

#include "qx-base/text.h"

namespace tindrell::json {
namespace {

bool is_plain(char c) {
  return c >= ' ' && c <= '~' && c != '"' && c != '\\';
}

void append_escaped(SecretText& out, const Char& next) {
  // The two tables pair up by index: a line feed is at index 4, where kLetters has 'n'.
  constexpr std::u32string_view kMeanings = U"\"\\\b\f\n\r\t";
  constexpr std::string_view kLetters = "\"\\bfnrt";
  if (const size_t i = kMeanings.find(next.code); i != std::u32string_view::npos) {
    out.push_back('\\');
    out.push_back(kLetters[i]);
  } else if (next.code < ' ') {
    out.append(fmt::format("\\u{:04x}", static_cast<uint32_t>(next.code)));
  } else {
    out.append(next.valid ? next.bytes : "\uFFFD");
  }
}

}  // namespace

void Writer::raw(std::string_view value) {
  separate();
  out_.append(value);
}

void Writer::string(std::string_view text) {
  separate();
  out_.push_back('"');
  while (!text.empty()) {
    const std::string_view run(text.begin(), std::ranges::find_if_not(text, is_plain));
    out_.append(run);
    text.remove_prefix(run.size());
    if (!text.empty()) append_escaped(out_, take_char(text));
  }
  out_.push_back('"');
}

void Writer::key(std::string_view name) {
  string(name);
  out_.append(layout_ == Layout::Indented ? ": " : ":");
  // string has just recorded a value; this replaces it, so that the member's value follows without
  // comma or line break.
  after_ = After::Key;
}

void Writer::separate() {
  const After after = std::exchange(after_, After::Value);
  if (after == After::Value) out_.push_back(',');
  if (after != After::Key) new_line();
}

void Writer::new_line() {
  if (layout_ == Layout::Indented) out_.append("\n" + std::string(2 * depth_, ' '));
}

void Writer::open(char bracket) {
  separate();
  out_.push_back(bracket);
  ++depth_;
  after_ = After::Opening;
}

void Writer::close(char bracket) {
  // The depth drops first, so that the bracket lines up with the line that opened it. An empty
  // container still has Opening here and stays "[]".
  --depth_;
  if (std::exchange(after_, After::Value) == After::Value) new_line();
  out_.push_back(bracket);
}

}  // namespace tindrell::json
