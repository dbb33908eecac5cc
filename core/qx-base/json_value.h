#pragma once

#include <nlohmann/json.hpp>

#include "qx-base/json.h"

namespace tindrell::json {

/// A free-form value; objects keep their members in byte order of the names, and of a name given
/// twice the later value. Go through `json::read<Value>` and `json::write`, and look inside with
/// the functions below: the library's own parser and accessors throw.
using Value = nlohmann::json;

template <>
struct Codec<Value> {
  static Parsed<void> read(Reader& in, Value& value);
  static void write(Writer& out, const Value& value);
};

/// The named member; null when `object` lacks it or is no object.
const Value* find(const Value& object, std::string_view name);

// Each of these gives none when the member is missing or is of another type or range.
std::optional<std::string_view> find_text(const Value& object, std::string_view name);
std::optional<uint64_t> find_unsigned(const Value& object, std::string_view name);
std::optional<int64_t> find_signed(const Value& object, std::string_view name);
std::optional<bool> find_bool(const Value& object, std::string_view name);

}  // namespace tindrell::json
