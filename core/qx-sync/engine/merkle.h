#pragma once

#include "qx-crypto/blake3.h"
#include "qx-sync/item_record.h"

// The Merkle tree that condenses a vault's items into the one hash that its manifest signs.

namespace tindrell {

struct ItemLeaf {
  Uuid item_id;
  uint64_t revision = 0;
  Blake3Hash envelopes_hash{};
};

Blake3Hash item_envelopes_hash(const ItemRecord& record);

/// The order of the leaves does not matter. The root of none is all zeros.
Blake3Hash items_root(std::vector<ItemLeaf> leaves);

/// The root over one leaf for each record.
Blake3Hash item_leaves(std::span<const ItemRecord> records);

}  // namespace tindrell
