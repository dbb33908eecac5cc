/*
 * Maps basic C++ types to JSON by specializing Codec, whose read pulls one value from a Reader and
 * whose write sends one to a Writer. ByName, OrNull, ArrayOf and AsBase64 are separate structs, so
 * that they can be nested, or chosen for a single member in place of its usual form. The optional
 * and array forms pass the inner value on to the form they were given. A read that fails may
 * already have changed its target.
 */
#pragma once

#include <limits>
#include <optional>
#include <utility>

#include "qx-base/base64.h"
#include "qx-base/json_reader.h"
#include "qx-base/json_writer.h"
#include "qx-base/uuid.h"

// The JSON forms of the basic types. Records are in json.h.

namespace tindrell::json {

/// The usual JSON form of a `T`, as a static `read(Reader&, T&)` and `write(Writer&, const T&)`.
template <class T>
struct Codec;

namespace detail {
Error integer_error(const Reader& in, const Number& found, std::string_view expected);
Parsed<size_t> find_name(const Reader& in, std::string_view name,
                         std::span<const char* const> names);
}  // namespace detail

template <>
struct Codec<bool> {
  static Parsed<void> read(Reader& in, bool& value);
  static void write(Writer& out, bool value) { out.raw(value ? "true" : "false"); }
};

template <std::integral T>
struct Codec<T> {
  static Parsed<void> read(Reader& in, T& value) {
    static const std::string name =
        (std::is_signed_v<T> ? "i" : "u") + std::to_string(8 * sizeof(T));
    const Number number = TRY(in.number(name));
    // Tries one alternative of the number; the pointer is null when the number holds another. For
    // u8, 200 is taken, 300 and -1 fail the range check, and 1.0 is a double, which neither try
    // accepts.
    const auto take = [&value](const auto* whole) {
      if (!whole || !std::in_range<T>(*whole)) return false;
      value = static_cast<T>(*whole);
      return true;
    };
    // A signed type needs both tries, because 7 arrives as uint64_t and -7 as int64_t.
    if (take(std::get_if<uint64_t>(&number)) || take(std::get_if<int64_t>(&number))) return {};
    return fail(detail::integer_error(in, number, name));
  }
  static void write(Writer& out, T value) { out.raw(std::to_string(value)); }
};

template <class Text>
  requires std::convertible_to<Text, std::string_view>
struct Codec<Text> {
  static Parsed<void> read(Reader& in, Text& text) {
    static_assert(!std::is_same_v<Text, std::string_view>, "a view cannot keep what is read");
    // Copied, because the reader's view lasts only until the next string or key.
    text = Text(TRY(in.string()));
    return {};
  }
  static void write(Writer& out, std::string_view text) { out.string(text); }
};

template <>
struct Codec<Uuid> {
  static Parsed<void> read(Reader& in, Uuid& id);
  static void write(Writer& out, const Uuid& id) { out.string(to_string(id)); }
};

/// An enumeration is one of its names, which a function beside it lists in declaration order:
///
///     constexpr auto json_names(Colour) { return std::array{"red", "green"}; }
template <class Enum>
struct ByName {
  // The value itself is the index into the names, so the enumerators must run from 0 without gaps,
  // in the order of the list.
  static std::string_view name(Enum value) { return json_names(value)[std::to_underlying(value)]; }
  static Parsed<void> read(Reader& in, Enum& value) {
    const std::string_view text = TRY(in.string());
    value = static_cast<Enum>(TRY(detail::find_name(in, text, json_names(value))));
    return {};
  }
  static void write(Writer& out, Enum value) { out.string(name(value)); }
};

template <class Enum>
  requires std::is_enum_v<Enum>
struct Codec<Enum> : ByName<Enum> {};

/// Null for none, else the value in the form `Present`.
template <class Present>
struct OrNull {
  template <class T>
  static Parsed<void> read(Reader& in, std::optional<T>& value) {
    value.reset();
    if (TRY(in.peek()) == Type::Null) return in.null();
    // The value is made first and then read in place, so after a failure the optional is not
    // empty.
    return Present::read(in, value.emplace());
  }
  template <class T>
  static void write(Writer& out, const std::optional<T>& value) {
    value ? Present::write(out, *value) : out.raw("null");
  }
};

template <class T>
struct Codec<std::optional<T>> : OrNull<Codec<T>> {};

/// An array of values in the form `Element`.
template <class Element>
struct ArrayOf {
  template <class List>
  static Parsed<void> read(Reader& in, List& list) {
    list.clear();
    // Each element is appended first and then filled in place, so a failed read leaves the
    // elements up to and including the failing one.
    return in.array("a sequence", [&] { return Element::read(in, list.emplace_back()); });
  }
  template <class List>
  static void write(Writer& out, const List& list) {
    out.begin_array();
    for (const auto& element : list) Element::write(out, element);
    out.end_array();
  }
};

template <class T>
struct Codec<std::vector<T>> : ArrayOf<Codec<T>> {};

/// `Bytes` or `SecretBytes` as a base64 string.
template <Base64 form>
struct AsBase64 {
  template <class Buffer>
  static Parsed<void> read(Reader& in, Buffer& bytes) {
    const std::string_view text = TRY(in.string());
    // Decoded as the target's own type, so a secret is not held in plain Bytes here. The target is
    // assigned only on success.
    Result<Buffer> decoded = decode_base64<Buffer>(form, text);
    if (!decoded) return fail(in.error(decoded.error()));
    bytes = *std::move(decoded);
    return {};
  }
  static void write(Writer& out, ByteView bytes) {
    // The bytes may be a secret, so their encoded text is held as SecretText too.
    out.string(encode_base64<SecretText>(form, bytes));
  }
};

// As a full specialization, this is chosen over any partial one that also fits Bytes.
template <>
struct Codec<Bytes> : AsBase64<Base64::UrlSafe> {};

}  // namespace tindrell::json
