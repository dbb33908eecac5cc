#pragma once

#include "qx-base/json_value.h"
#include "qx-crypto/key_tree.h"
#include "qx-sync/error.h"

// Item records as free-form JSON. The engine needs no more of an item than that, and so keeps
// whatever a later version has put into it.

namespace tindrell {

/// Who writes a record, and when (Unix seconds).
struct Stamp {
  Uuid device_id;
  uint64_t now = 0;
};

/// None for a record without ciphertext.
SyncResult<std::optional<json::Value>> open_record(const OpenVault& vault,
                                                   const ItemRecord& record);
SyncResult<ItemRecord> seal_record(const OpenVault& vault, const Uuid& item_id,
                                   const json::Value& item, const Stamp& stamp);

/// A deletion is sealed like any version, so that the server cannot forge one.
SyncResult<ItemRecord> seal_tombstone_record(const OpenVault& vault, const Uuid& item_id,
                                             uint64_t seq, const Stamp& stamp);

/// 0 when the item has no usable counter.
uint64_t item_seq(const json::Value& item);
/// When the item was last edited, in seconds; 0 when it does not say.
int64_t modified_at(const json::Value& item);

/// The counter for the next version: above the row's current and confirmed copies.
SyncResult<uint64_t> next_item_seq(Store& store, const OpenVault& vault, const Uuid& item_id);

/// None for a record without ciphertext.
std::optional<HistoryEntry> history_entry(const ItemRecord& record, uint64_t now);

}  // namespace tindrell
