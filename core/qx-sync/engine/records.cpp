/*
 * Converts between sealed item records and their JSON, and keeps the counter that orders an item's
 * versions. The counter lives inside the ciphertext, so finding the next one means opening the
 * copies that the store holds. Deletions take the same path as edits and carry a counter too.
 */
#include "qx-sync/engine/records.h"

#include "qx-base/clock.h"
#include "qx-base/numbers.h"

namespace tindrell {
namespace {

json::Value tombstone_body(const Uuid& item_id, uint64_t seq) {
  return {{"deleted", true}, {"id", to_string(item_id)}, {"seq", seq}};
}

// A record without ciphertext counts as 0, but one that fails to open is an error and not a 0.
SyncResult<uint64_t> sealed_seq(const OpenVault& vault, const ItemRecord& record) {
  const std::optional<json::Value> item = TRY(open_record(vault, record));
  return item ? item_seq(*item) : 0;
}

}  // namespace

SyncResult<std::optional<json::Value>> open_record(const OpenVault& vault,
                                                   const ItemRecord& record) {
  if (!record.is_sealed()) return std::nullopt;
  const SecretBytes plaintext =
      TRY(open_item(vault, record.item_id, *record.wrapped_item_key, *record.payload));
  json::Parsed<json::Value> item = json::read<json::Value>(text_of(plaintext));
  // Plaintext that opens but does not parse is reported as a crypto error too.
  if (!item) return fail(SyncError(SyncError::Crypto, "item JSON: " + to_string(item.error())));
  return std::optional(*std::move(item));
}

SyncResult<ItemRecord> seal_record(const OpenVault& vault, const Uuid& item_id,
                                   const json::Value& item, const Stamp& stamp) {
  SealedItem sealed = TRY(seal_item(vault, item_id, bytes_of(json::write_secret(item))));
  // The revision is not set here, and the deleted flag is left for seal_tombstone_record to set.
  return ItemRecord{.item_id = item_id,
                    .wrapped_item_key = std::move(sealed.wrapped_item_key),
                    .payload = std::move(sealed.payload),
                    .updated_by = stamp.device_id,
                    .updated_at = format_rfc3339(stamp.now)};
}

SyncResult<ItemRecord> seal_tombstone_record(const OpenVault& vault, const Uuid& item_id,
                                             uint64_t seq, const Stamp& stamp) {
  ItemRecord record = TRY(seal_record(vault, item_id, tombstone_body(item_id, seq), stamp));
  // The sealed body says the same, but this flag can be read without opening the record.
  record.deleted = true;
  return record;
}

uint64_t item_seq(const json::Value& item) {
  return json::find_unsigned(item, "seq").value_or(0);
}

int64_t modified_at(const json::Value& item) {
  return json::find_signed(item, "modified_at").value_or(0);
}

SyncResult<uint64_t> next_item_seq(Store& store, const OpenVault& vault, const Uuid& item_id) {
  const std::optional<ItemRow> row = TRY(store.item_get(vault.vault_id, item_id));
  if (!row) return 1;
  const uint64_t current = TRY(sealed_seq(vault, row->record));
  // The confirmed copy can be ahead of the current one. With 4 in the row and 6 in its base, the
  // next counter is 7; an item without a row starts at 1.
  const uint64_t confirmed = row->base ? TRY(sealed_seq(vault, *row->base)) : 0;
  return saturating_next(std::max(current, confirmed));
}

std::optional<HistoryEntry> history_entry(const ItemRecord& record, uint64_t now) {
  // Both envelopes are dereferenced below, so the check has to come first.
  if (!record.is_sealed()) return std::nullopt;
  return HistoryEntry{record.revision, *record.wrapped_item_key, *record.payload,
                      static_cast<int64_t>(now)};
}

}  // namespace tindrell
