/*
 * Reads and writes items as JSON through the field list in `Item::json_record`, and accepts an
 * item's kind as a string or as an object with one member.
 */
#include "qx-model/item.h"

namespace tindrell {

json::Parsed<void> json::Codec<ItemKind>::read(Reader& in, ItemKind& kind) {
  const Type type = TRY(in.peek());
  if (type == Type::String) return ByName::read(in, kind);

  size_t names = 0;
  if (type == Type::Object) {
    TRY(in.object({}, [&](std::string_view name) -> Parsed<void> {
      kind = static_cast<ItemKind>(TRY(detail::find_name(in, name, json_names(kind))));
      ++names;
      return in.null();
    }));
  }
  // Zero stands for an empty object or a value of another type.
  if (names != 1) return fail(in.error("expected value"));
  return {};
}

json::Parsed<Item> Item::deserialize(std::string_view text) {
  return json::read<Item>(text);
}

SecretText Item::serialize() const {
  return json::write_secret(*this);
}

}  // namespace tindrell
