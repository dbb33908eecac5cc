#pragma once

#include "qx-crypto/envelope.h"

namespace tindrell {

/// One sealed version of one item, as the server and the store hold it.
struct ItemRecord {
  Uuid item_id;
  uint64_t revision = 0;  ///< Given by the server; 0 until it has seen the item.
  bool deleted = false;
  std::optional<Envelope> wrapped_item_key;
  std::optional<Envelope> payload;
  Uuid updated_by;
  std::string updated_at;

  bool is_sealed() const { return wrapped_item_key && payload; }
  bool operator==(const ItemRecord&) const = default;

  static constexpr auto json_record() {
    using json::member;
    return json::record(
        "ItemRecord", member("item_id", &ItemRecord::item_id),
        member("revision", &ItemRecord::revision), member("payload", &ItemRecord::payload),
        member("wrapped_item_key", &ItemRecord::wrapped_item_key),
        member("deleted", &ItemRecord::deleted), member("updated_by", &ItemRecord::updated_by),
        member("updated_at", &ItemRecord::updated_at));
  }
};

}  // namespace tindrell
