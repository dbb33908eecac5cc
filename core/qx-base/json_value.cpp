/*
 * Converts between JSON text and free-form values, and looks up typed members without throwing.
 * Reading peeks at the next type and fills the caller's value in place, and both directions call
 * themselves for nested arrays and objects. The typed lookups go through find and check the stored
 * type before taking the value out, because the library's getters throw on a mismatch.
 */
#include "qx-base/json_value.h"

namespace tindrell::json {
namespace {

template <class T>
std::optional<T> find_integer(const Value& object, std::string_view name) {
  const Value* value = find(object, name);
  if (!value || !value->is_number_integer()) return std::nullopt;
  // The range test uses the signedness the number is stored with. A stored -1 asked for as
  // uint64_t gives none here, where a plain conversion would wrap to 18446744073709551615.
  const bool fits = value->is_number_unsigned() ? std::in_range<T>(value->get<uint64_t>())
                                                : std::in_range<T>(value->get<int64_t>());
  return fits ? std::optional(value->get<T>()) : std::nullopt;
}

}  // namespace

Parsed<void> Codec<Value>::read(Reader& in, Value& value) {
  switch (TRY(in.peek())) {
    case Type::Null: value = nullptr; return in.null();
    case Type::Boolean: value = TRY(in.boolean()); return {};
    case Type::String: value = TRY(in.string()); return {};
    case Type::Number: {
      const Number number = TRY(in.number({}));
      // The alternative's own type decides which kind of number is stored, and find_integer later
      // relies on that kind.
      std::visit([&value](auto each) { value = each; }, number);
      return {};
    }
    case Type::Array:
      // Set before any element arrives, so that "[]" gives an empty array and nothing of the old
      // value remains.
      value = Value::array();
      return in.array({}, [&] { return read(in, value.emplace_back()); });
    case Type::Object:
      value = Value::object();
      // A repeated name reaches the same slot again: {"a":1,"a":2} leaves 2.
      return in.object({}, [&](std::string_view key) { return read(in, value[std::string(key)]); });
  }
  std::unreachable();
}

void Codec<Value>::write(Writer& out, const Value& value) {
  if (value.is_object()) {
    out.begin_object();
    for (const auto& [name, member] : value.get_ref<const Value::object_t&>()) {
      out.key(name);
      write(out, member);
    }
    out.end_object();
  } else if (value.is_array()) {
    ArrayOf<Codec>::write(out, value);
  } else if (value.is_string()) {
    // Strings do not go through dump, which throws on malformed UTF-8.
    out.string(value.get_ref<const std::string&>());
  } else {
    out.raw(value.dump());
  }
}

const Value* find(const Value& object, std::string_view name) {
  // On a value that is no object the library's find returns end(), so this gives null.
  const auto member = object.find(name);
  return member == object.end() ? nullptr : &*member;
}

std::optional<std::string_view> find_text(const Value& object, std::string_view name) {
  const Value* value = find(object, name);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get_ref<const std::string&>();
}

std::optional<uint64_t> find_unsigned(const Value& object, std::string_view name) {
  return find_integer<uint64_t>(object, name);
}

std::optional<int64_t> find_signed(const Value& object, std::string_view name) {
  return find_integer<int64_t>(object, name);
}

std::optional<bool> find_bool(const Value& object, std::string_view name) {
  const Value* value = find(object, name);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

}  // namespace tindrell::json
