/*
 * Parses JSON by moving one offset, at_, through the text. Reads normally start with peek, which
 * skips white space, consumes the colon that key left due and tells the type from the first byte;
 * take_quote and short_key are shortcuts past it for compact text. Strings without escapes are
 * returned as views into the text, others are built in unescaped_, which the next such string
 * overwrites. Errors take their position from at_, so it must stand where the message should point
 * before one is made.
 */
#include "qx-base/json_reader.h"

#include <fmt/core.h>

#include <bit>
#include <cstring>

#include "qx-base/numbers.h"
#include "qx-base/text.h"

namespace tindrell::json {
namespace {

bool is_json_space(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

/// How many of the sixteen bytes come before the first quote, backslash, control character or
/// byte beyond ASCII. Strings pass through here sixteen bytes at a time, short keys included.
size_t plain_prefix(const char* sixteen) {
  using Lanes = int8_t __attribute__((vector_size(16)));
  Lanes lanes;
  std::memcpy(&lanes, sixteen, sizeof lanes);
  // As signed bytes, everything beyond ASCII is below the space too.
  const Lanes refused = (lanes < ' ') | (lanes == '"') | (lanes == '\\');
  std::array<uint64_t, 2> halves{};
  std::memcpy(halves.data(), &refused, sizeof halves);
  // A refused lane is all ones and the others are zero. With the first byte lowest, as on
  // little-endian machines, the lowest set bit belongs to the first refused byte: a quote at byte
  // 5 sets bits 40 to 47, and 40 / 8 is 5.
  if (halves[0] != 0) return static_cast<size_t>(std::countr_zero(halves[0])) / 8;
  if (halves[1] != 0) return 8 + static_cast<size_t>(std::countr_zero(halves[1])) / 8;
  return 16;
}

/// Whether a number that no `double` holds is too small for one, rather than too large.
bool rounds_to_zero(std::string_view token) {
  const auto [digits, power] = split_once(token, token.contains('E') ? 'E' : 'e');
  const std::string_view exponent_text = power.value_or("0");
  const auto exponent =
      parse_integer<int32_t>(exponent_text.substr(exponent_text.starts_with('+') ? 1 : 0));
  // An exponent that does not fit 32 bits decides by its sign alone.
  if (!exponent) return exponent_text.starts_with('-');
  const auto point = std::ssize(digits.substr(0, digits.find('.')));
  // A rough estimate of size is enough, as only extreme values come here: 1e400 compares 1 + 400
  // with digit index 0 and is too large, while 1e-400 compares -399 with 0 and is too small.
  return point + *exponent <= static_cast<int64_t>(digits.find_first_of("123456789"));
}

// Reads scalars in full, since the message names them, but only peeks at arrays and objects.
Parsed<std::string> describe_next(Reader& in) {
  switch (TRY(in.peek())) {
    case Type::Null: TRY(in.null()); return "null";
    case Type::Boolean: return TRY(in.boolean()) ? "boolean `true`" : "boolean `false`";
    case Type::Number: return describe(TRY(in.number({})));
    case Type::String: return fmt::format("string \"{}\"", TRY(in.string()));
    case Type::Array: return "sequence";
    case Type::Object: return "map";
  }
  std::unreachable();
}

}  // namespace

std::string describe(const Number& number) {
  const std::string digits =
      std::visit([](auto value) { return fmt::format("{}", value); }, number);
  if (!std::holds_alternative<double>(number)) return fmt::format("integer `{}`", digits);
  // A double such as 3.0 prints as 3, so ".0" is added to set it apart from an integer.
  const bool looks_whole = digits.find_first_of(".e") == std::string::npos;
  return fmt::format("floating point `{}{}`", digits, looks_whole ? ".0" : "");
}

std::string to_string(const Error& error) {
  if (error.line == 0) return error.message;
  return fmt::format("{} at line {} column {}", error.message, error.line, error.column);
}

Error Reader::error(std::string message) const {
  const std::string_view read = text_.substr(0, at_);
  const auto breaks = static_cast<size_t>(std::ranges::count(read, '\n'));
  return {std::move(message), breaks + 1, at_ - (read.rfind('\n') + 1)};
}

Error Reader::type_error(std::string_view expected) {
  const Parsed<std::string> found = describe_next(*this);
  if (!found) return found.error();
  return error(fmt::format("invalid type: {}, expected {}", *found, expected));
}

Error Reader::unexpected(std::string_view wanted) {
  if (at_ == text_.size()) return error("EOF while parsing a value");
  // Steps over the unwanted byte so that the column counts it.
  ++at_;
  return error(fmt::format("expected {}", wanted));
}

// Compact texts have no white space at all, so the common case is one comparison.
inline void Reader::skip_white_space() {
  while (at_ < text_.size() && is_json_space(text_[at_])) ++at_;
}

bool Reader::take(char expected) {
  if (at_ == text_.size() || text_[at_] != expected) return false;
  ++at_;
  return true;
}

bool Reader::take_digits() {
  const size_t start = at_;
  while (at_ < text_.size() && is_ascii_digit(text_[at_])) ++at_;
  return at_ > start;
}

Parsed<Type> Reader::peek() {
  skip_white_space();
  // Clearing the flag here lets peek be called again on the same value without asking for a second
  // colon.
  if (std::exchange(colon_due_, false)) {
    if (!take(':')) return fail(unexpected("`:`"));
    skip_white_space();
  }
  const char first = at_ < text_.size() ? text_[at_] : '\0';
  if (first == '"') return Type::String;
  if (first == '{') return Type::Object;
  if (first == '[') return Type::Array;
  if (first == 'n') return Type::Null;
  if (first == 't' || first == 'f') return Type::Boolean;
  if (first == '-' || is_ascii_digit(first)) return Type::Number;
  return fail(unexpected("value"));
}

Parsed<void> Reader::expect(Type type, std::string_view expected) {
  if (TRY(peek()) != type) return fail(type_error(expected));
  return {};
}

Parsed<void> Reader::literal(std::string_view word) {
  for (const char letter : word) {
    if (!take(letter)) return fail(unexpected("ident"));
  }
  return {};
}

Parsed<void> Reader::null() {
  TRY(expect(Type::Null, "null"));
  return literal("null");
}

Parsed<bool> Reader::boolean() {
  TRY(expect(Type::Boolean, "a boolean"));
  const bool value = text_[at_] == 't';
  TRY(literal(value ? "true" : "false"));
  return value;
}

Parsed<Number> Reader::number(std::string_view expected) {
  TRY(expect(Type::Number, expected));
  const size_t start = at_;
  take('-');
  // A leading zero must stand alone: in 01 the zero is taken, and the digit after it makes the
  // number malformed.
  bool well_formed = take('0') ? !take_digits() : take_digits();
  if (well_formed && take('.')) well_formed = take_digits();
  if (well_formed && (take('e') || take('E'))) {
    if (!take('+')) take('-');
    well_formed = take_digits();
  }
  if (!well_formed) return fail(error("invalid number"));

  const std::string_view token = text_.substr(start, at_ - start);
  if (const auto whole = parse_integer<uint64_t>(token)) return Number(*whole);
  // The sign test keeps -0 from being returned as an int64_t, which is kept for integers below
  // zero.
  if (const auto whole = parse_integer<int64_t>(token); whole && *whole < 0) return Number(*whole);
  double value = 0;
  const std::errc fault = std::from_chars(token.data(), token.data() + token.size(), value).ec;
  // On a range error from_chars leaves value at 0, which is the result wanted for a number as
  // small as 1e-400.
  if (fault != std::errc() && !rounds_to_zero(token)) return fail(error("number out of range"));
  return Number(value);
}

/// Reads up to the next quote or backslash.
Parsed<std::string_view> Reader::plain_run() {
  std::string_view rest = text_.substr(at_);
  // Goes on only while whole blocks are plain. With 20 plain bytes before the quote and enough
  // text behind it, the first block removes 16 bytes and the second 4. The loop below handles the
  // last few bytes of the text and everything from the first non-ASCII byte on.
  for (size_t plain = 16; plain == 16 && rest.size() >= 16; rest.remove_prefix(plain)) {
    plain = plain_prefix(rest.data());
  }
  bool valid = true;
  while (valid && !rest.empty() && rest.front() != '"' && rest.front() != '\\') {
    if (rest.front() >= ' ' && rest.front() <= '~') {
      rest.remove_prefix(1);
    } else {
      const Char next = take_char(rest);
      valid = next.valid && next.code >= ' ';
    }
  }
  // Moves at_ to where the scan stopped, so that the errors below point there. On success the byte
  // at at_ is a quote or a backslash, which string relies on.
  const size_t start = std::exchange(at_, text_.size() - rest.size());
  if (!valid) return fail(error("invalid character in a string"));
  if (rest.empty()) return fail(error("EOF while parsing a string"));
  return text_.substr(start, at_ - start);
}

Parsed<char32_t> Reader::hex_escape() {
  const std::string_view digits = text_.substr(at_, 4);
  at_ += digits.size();
  const auto unit = parse_integer<uint16_t>(digits, 16);
  if (digits.size() < 4 || !unit) return fail(error("invalid escape"));
  return char32_t{*unit};
}

/// Reads what follows a backslash.
Parsed<char32_t> Reader::escape() {
  constexpr std::string_view kLetters = "\"\\/bfnrt";
  // Runs parallel to kLetters: the letter at index i stands for the character at index i here.
  constexpr std::u32string_view kMeanings = U"\"\\/\b\f\n\r\t";
  for (size_t i = 0; i < kLetters.size(); ++i) {
    if (take(kLetters[i])) return kMeanings[i];
  }
  if (!take('u')) return fail(unexpected("an escape"));
  const char32_t high = TRY(hex_escape());
  if (high < 0xD800 || high > 0xDFFF) return high;
  if (high < 0xDC00 && take('\\') && take('u')) {
    const char32_t low = TRY(hex_escape());
    // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (low >= 0xDC00 && low <= 0xDFFF) return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
  }
  return fail(error("lone surrogate in hex escape"));
}

// Most strings stand right behind their colon or comma, and need no more of `peek` than this.
bool Reader::take_quote() {
  const size_t quote = at_ + (colon_due_ ? 1 : 0);
  // On a miss nothing has moved, so string can still go the long way through expect.
  if (quote >= text_.size() || text_[quote] != '"' || (colon_due_ && text_[at_] != ':')) {
    return false;
  }
  at_ = quote + 1;
  colon_due_ = false;
  return true;
}

Parsed<std::string_view> Reader::string(std::string_view expected) {
  if (!take_quote()) {
    TRY(expect(Type::String, expected));
    ++at_;
  }
  const std::string_view run = TRY(plain_run());
  if (take('"')) return run;

  unescaped_.clear();
  unescaped_.append(run);
  // plain_run succeeds only at a backslash or a quote, so when this loop ends the next byte is the
  // closing quote.
  while (take('\\')) {
    unescaped_.append(encode_utf8(TRY(escape())));
    unescaped_.append(TRY(plain_run()));
  }
  ++at_;
  return unescaped_.view();
}

Parsed<void> Reader::open(Type type, std::string_view expected) {
  TRY(expect(type, expected));
  ++at_;
  // Skipping recurses once per level, so the limit also bounds its use of the stack. has_next
  // takes the level off again at the closer.
  if (++depth_ > max_depth_) return fail(error("recursion limit exceeded"));
  return {};
}

Parsed<bool> Reader::has_next(char closer, bool first) {
  skip_white_space();
  if (take(closer)) {
    --depth_;
    return false;
  }
  // A comma promises another element: in [1,] it is taken here, and reading the next element then
  // fails at the bracket.
  if (!first && !take(',')) return fail(unexpected(fmt::format("`,` or `{}`", closer)));
  return true;
}

// Nearly every key is a few plain letters right behind the comma, and is read in one look.
std::optional<std::string_view> Reader::short_key() {
  constexpr size_t kLook = 16;
  if (colon_due_ || at_ + 1 + kLook > text_.size() || text_[at_] != '"') return std::nullopt;
  const size_t length = plain_prefix(text_.data() + at_ + 1);
  // Leaves the key to string when the name is longer than 15 bytes or holds an escape or a
  // non-ASCII byte.
  if (length == kLook || text_[at_ + 1 + length] != '"') return std::nullopt;
  const std::string_view name = text_.substr(at_ + 1, length);
  at_ += length + 2;
  return name;
}

// The colon is left to the next `peek`, so that an error about the key points just behind it.
Parsed<std::string_view> Reader::key() {
  const std::optional<std::string_view> short_name = short_key();
  // A name with an escape lies in unescaped_, so it may be overwritten as soon as a string in the
  // value is read.
  Parsed<std::string_view> name = short_name ? *short_name : string("a key");
  colon_due_ = true;
  return name;
}

Parsed<void> Reader::skip() {
  switch (TRY(peek())) {
    case Type::Null: return null();
    case Type::Boolean: TRY(boolean()); return {};
    case Type::Number: TRY(number({})); return {};
    case Type::String: TRY(string()); return {};
    case Type::Array: return array({}, [this] { return skip(); });
    case Type::Object: return object({}, [this](std::string_view) { return skip(); });
  }
  std::unreachable();
}

Parsed<std::string_view> Reader::raw() {
  // Moves past a due colon and white space first, so that the returned text begins at the value
  // itself.
  TRY(peek());
  const size_t start = at_;
  TRY(skip());
  return text_.substr(start, at_ - start);
}

Parsed<void> Reader::finish() {
  skip_white_space();
  if (at_ == text_.size()) return {};
  ++at_;
  return fail(error("trailing characters"));
}

}  // namespace tindrell::json
