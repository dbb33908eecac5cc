#pragma once

#include <variant>

#include "qx-base/result.h"
#include "qx-base/secret.h"

namespace tindrell::json {

struct Error {
  std::string message;
  size_t line = 0;    ///< From 1; 0 when the error has no position.
  size_t column = 0;  ///< Bytes read on that line.
};

/// The message followed by " at line L column C".
std::string to_string(const Error& error);

template <class T>
using Parsed = Result<T, Error>;

enum class Type { Null, Boolean, Number, String, Array, Object };

/// An integer is `uint64_t`, or `int64_t` when negative; every other number is a `double`.
using Number = std::variant<uint64_t, int64_t, double>;

/// Such as "integer `7`", for error messages.
std::string describe(const Number& number);

/// A strict pull parser for RFC 8259. It reads the text in place, so a decrypted item is never
/// copied into a buffer that nobody wipes, and it validates what it skips.
///
/// Wherever a call takes `expected`, a value of another type fails with
/// "invalid type: <what was found>, expected <expected>".
class Reader {
 public:
  static constexpr size_t kMaxDepth = 127;

  explicit Reader(std::string_view text, size_t max_depth = kMaxDepth)
      : text_(text), max_depth_(max_depth) {}

  /// The type of the next value, which stays unread.
  Parsed<Type> peek();

  Parsed<void> null();
  Parsed<bool> boolean();
  Parsed<Number> number(std::string_view expected);
  /// The unescaped text, valid until the next string or key is read.
  Parsed<std::string_view> string(std::string_view expected = "a string");
  Parsed<void> skip();
  /// Skips the next value and gives its text.
  Parsed<std::string_view> raw();

  /// Calls `element()`, which must read one value, for each element of an array.
  template <class Element>
  Parsed<void> array(std::string_view expected, Element element) {
    TRY(open(Type::Array, expected));
    for (bool first = true; TRY(has_next(']', first)); first = false) TRY(element());
    return {};
  }

  /// Calls `member(key)`, which must read one value, for each member of an object.
  template <class Member>
  Parsed<void> object(std::string_view expected, Member member) {
    TRY(open(Type::Object, expected));
    for (bool first = true; TRY(has_next('}', first)); first = false) {
      const std::string_view name = TRY(key());
      TRY(member(name));
    }
    return {};
  }

  /// Only white space may be left.
  Parsed<void> finish();

  /// An error at the point that reading has reached.
  Error error(std::string message) const;
  /// Reads the next value in order to say what it is.
  Error type_error(std::string_view expected);

 private:
  void skip_white_space();
  bool take(char expected);
  bool take_digits();
  Error unexpected(std::string_view wanted);
  Parsed<void> expect(Type type, std::string_view expected);
  Parsed<void> literal(std::string_view word);
  Parsed<void> open(Type type, std::string_view expected);
  Parsed<bool> has_next(char closer, bool first);
  bool take_quote();
  std::optional<std::string_view> short_key();
  Parsed<std::string_view> key();
  Parsed<std::string_view> plain_run();
  Parsed<char32_t> escape();
  Parsed<char32_t> hex_escape();

  std::string_view text_;
  size_t max_depth_;
  size_t at_ = 0;
  size_t depth_ = 0;
  bool colon_due_ = false;
  SecretText unescaped_;
};

}  // namespace tindrell::json
