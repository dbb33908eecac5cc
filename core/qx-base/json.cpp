/*
 * Reads records by their slot tables; the record travels as a void pointer that only the slots'
 * read functions interpret. read_record peeks at the next value and hands it to the object form,
 * which matches members by name, or to the array form, which matches them by position. Members are
 * stored as they are read, so a failure can leave the record partly filled.
 */
#include "qx-base/json.h"

#include <fmt/core.h>

#include <bitset>

#include "qx-base/json_value.h"

namespace tindrell::json::detail {
namespace {

Parsed<void> read_unknown(Reader& in, std::string_view key, UnknownMembers* unknown) {
  if (!unknown) return in.skip();
  // The key is copied before the value is read, as reading a string may overwrite the text it
  // points into. A repeated unknown name replaces the earlier text.
  std::string& text = (*unknown)[std::string(key)];
  Value value;
  TRY(Codec<Value>::read(in, value));
  text = write(value);
  return {};
}

Parsed<void> read_object_form(Reader& in, std::span<const Slot> slots, void* record,
                              UnknownMembers* unknown) {
  std::bitset<64> seen;
  size_t next = 0;
  TRY(in.object({}, [&](std::string_view key) -> Parsed<void> {
    // Our writers keep the members in table order, so the one after the last is tried first.
    const bool in_order = next < slots.size() && slots[next].name == key;
    const auto slot = in_order ? slots.begin() + static_cast<ptrdiff_t>(next)
                               : std::ranges::find(slots, key, &Slot::name);
    if (slot == slots.end()) return read_unknown(in, key, unknown);
    const auto index = static_cast<size_t>(slot - slots.begin());
    // Only a known key moves the guess on, so after an unknown one the next known member can still
    // match at once.
    next = index + 1;
    if (seen[index]) return fail(in.error(fmt::format("duplicate field `{}`", key)));
    seen[index] = true;
    return slot->read(in, record);
  }));
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].required && !seen[i]) {
      return fail(in.error(fmt::format("missing field `{}`", slots[i].name)));
    }
  }
  return {};
}

Parsed<void> read_array_form(Reader& in, std::string_view name, std::span<const Slot> slots,
                             void* record) {
  size_t count = 0;
  TRY(in.array({}, [&]() -> Parsed<void> {
    if (count == slots.size()) return fail(in.error("trailing characters"));
    return slots[count++].read(in, record);
  }));
  // A short array passes if no slot left over is required: with three slots, the first two
  // required, two elements pass and one fails.
  if (std::ranges::none_of(slots.subspan(count), &Slot::required)) return {};
  return fail(in.error(fmt::format("invalid length {}, expected struct {} with {} elements", count,
                                   name, slots.size())));
}

}  // namespace

Parsed<void> read_record(Reader& in, std::string_view name, std::span<const Slot> slots,
                         void* record, UnknownMembers* unknown) {
  const Type type = TRY(in.peek());
  if (type == Type::Object) return read_object_form(in, slots, record, unknown);
  if (type == Type::Array && !unknown) return read_array_form(in, name, slots, record);
  return fail(in.type_error(fmt::format("struct {}", name)));
}

}  // namespace tindrell::json::detail
