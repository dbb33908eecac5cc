/*
 * Reduces a set of item records to one hash. Each record becomes a leaf that binds its id and
 * revision to its ciphertext; the leaves are sorted by id and then hashed in pairs, level by
 * level, until one is left.
 */
#include "qx-sync/engine/merkle.h"

#include "qx-base/cbor.h"

namespace tindrell {
namespace {

// The first byte keeps a leaf from passing for a branch.
constexpr ByteArray<1> kLeaf = {0x00};
constexpr ByteArray<1> kBranch = {0x01};

Blake3Hash leaf_hash(const ItemLeaf& leaf) {
  return blake3(
      concat({kLeaf, leaf.item_id.bytes, big_endian(leaf.revision), leaf.envelopes_hash}));
}

std::vector<Blake3Hash> level_above(const std::vector<Blake3Hash>& level) {
  std::vector<Blake3Hash> above;
  for (size_t i = 0; i < level.size(); i += 2) {
    const bool paired = i + 1 < level.size();
    // The last hash of an odd level moves up as it is. Five leaves give levels of 3, 2 and 1, and
    // the fifth is joined only in the last step.
    above.push_back(paired ? blake3(concat({kBranch, level[i], level[i + 1]})) : level[i]);
  }
  return above;
}

}  // namespace

Blake3Hash item_envelopes_hash(const ItemRecord& record) {
  // A record without ciphertext hashes an empty array, so it still has a leaf.
  if (!record.is_sealed()) return blake3(CborWriter().array(0).take());
  return blake3(CborWriter()
                    .array(2)
                    .raw(envelope_to_cbor(*record.wrapped_item_key))
                    .raw(envelope_to_cbor(*record.payload))
                    .take());
}

Blake3Hash items_root(std::vector<ItemLeaf> leaves) {
  // Without this, front() below would read from an empty vector.
  if (leaves.empty()) return {};
  std::ranges::sort(leaves, {}, &ItemLeaf::item_id);
  std::vector<Blake3Hash> level(leaves.size());
  std::ranges::transform(leaves, level.begin(), leaf_hash);
  while (level.size() > 1) level = level_above(level);
  return level.front();
}

Blake3Hash item_leaves(std::span<const ItemRecord> records) {
  std::vector<ItemLeaf> leaves;
  leaves.reserve(records.size());
  for (const ItemRecord& record : records) {
    leaves.push_back({record.item_id, record.revision, item_envelopes_hash(record)});
  }
  return items_root(std::move(leaves));
}

}  // namespace tindrell
