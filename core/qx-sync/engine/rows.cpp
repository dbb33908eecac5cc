/*
 * Turns the outcome of sync steps into store rows, each pairing the version this device holds with
 * the base that the server confirmed. stage_record does the pending writes: mark_pushed reaches it
 * directly, or through stage_version when the item needs a higher counter and so a new seal.
 * change_vault_row and mark_pushed open their own transaction, while keep_in_history reads and
 * then adds without opening one. Errors from the store, from opening and from sealing pass up
 * through TRY.
 */
#include "qx-sync/engine/rows.h"

#include "qx-base/numbers.h"

namespace tindrell {

SyncResult<void> stage_record(Store& store, const Uuid& vault_id, ItemRecord record,
                              const ItemRecord& base) {
  // A pending record carries the revision of the copy it replaces: on a base at revision 7 it is
  // stored with 7, whatever revision it came with.
  record.revision = base.revision;
  return store.item_put(vault_id, {std::move(record), base, ItemState::Pending});
}

SyncResult<void> change_vault_row(Store& store, const Uuid& vault_id,
                                  const std::function<void(VaultRow&)>& change) {
  return store.transaction([&]() -> SyncResult<void> {
    const VaultRow before = TRY(store.existing_vault(vault_id));
    VaultRow row = before;
    change(row);
    // Whole rows are compared, so a change that sets a value already there succeeds without a
    // write.
    if (row == before) return {};
    return store.vault_put(row);
  });
}

SyncResult<std::vector<ItemRecord>> vault_items(Store& store, const Uuid& vault_id) {
  std::vector<ItemRecord> confirmed;
  for (ItemRow& row : TRY(store.item_list(vault_id))) {
    // A row without a base holds an item that the server has not confirmed yet. Confirmed
    // tombstones are not filtered out, so callers must look at `deleted`.
    if (row.base) confirmed.push_back(*std::move(row.base));
  }
  return confirmed;
}

bool same_version(const ItemRecord& a, const ItemRecord& b) {
  // The fields left out are revision, updated_by and updated_at. A record staged at revision 0
  // thus still equals its confirmed copy at revision 12.
  return a.item_id == b.item_id && a.deleted == b.deleted &&
         a.wrapped_item_key == b.wrapped_item_key && a.payload == b.payload;
}

SyncResult<json::Value> open_version(const OpenVault& vault, const ItemRecord& record) {
  std::optional<json::Value> item = TRY(open_record(vault, record));
  if (!item) return fail(SyncError(SyncError::UnexpectedResponse, "empty item"));
  return *std::move(item);
}

SyncResult<bool> in_history(Store& store, const Uuid& vault_id, const ItemRecord& record) {
  const std::vector<HistoryEntry> history = TRY(store.history_list(vault_id, record.item_id));
  return std::ranges::any_of(
      history, [&](const HistoryEntry& entry) { return entry.payload == record.payload; });
}

SyncResult<void> keep_in_history(const SyncContext& context, const Uuid& vault_id,
                                 const ItemRecord& record) {
  const std::optional<HistoryEntry> entry = history_entry(record, context.clock.unix_now());
  // Without an entry the store is not even read. The lookup keeps a second call with the same
  // payload from adding a duplicate.
  if (!entry || TRY(in_history(context.store, vault_id, record))) return {};
  return context.store.history_add(vault_id, record.item_id, *entry);
}

SyncResult<void> stage_version(const SyncContext& context, const OpenVault& vault, json::Value item,
                               const ItemRecord& base, uint64_t base_seq) {
  // The counter is part of the sealed plaintext, so it has to be set before sealing. An item at 1
  // on a base at 5 becomes 6, and one at 8 on the same base becomes 9.
  if (item.is_object()) item["seq"] = saturating_next(std::max(item_seq(item), base_seq));
  ItemRecord record = TRY(seal_record(vault, base.item_id, item, context.stamp()));
  return stage_record(context.store, vault.vault_id, std::move(record), base);
}

SyncResult<void> mark_pushed(const SyncContext& context, const OpenVault& vault,
                             const ItemRecord& confirmed) {
  Store& store = context.store;
  return store.transaction([&]() -> SyncResult<void> {
    // The row is read again inside the transaction because the user may have edited the item while
    // the push was under way.
    const std::optional<ItemRow> row = TRY(store.item_get(vault.vault_id, confirmed.item_id));
    // Deleting an item that the server had not confirmed took its row away.
    const ItemRecord current =
        row ? row->record : ItemRecord{.item_id = confirmed.item_id, .deleted = true};
    if (same_version(current, confirmed)) return store.item_put_clean(vault.vault_id, confirmed);

    if (!current.deleted) {
      // Deleted and then saved anew, an item counts from 1 again, which would look like a replay.
      json::Value item = TRY(open_version(vault, current));
      const uint64_t confirmed_seq = item_seq(TRY(open_version(vault, confirmed)));
      // With 5 confirmed, a current version at 5 or below is sealed anew as 6, since verify_record
      // refuses a changed item whose counter has not grown. One already at 6 keeps its seal and is
      // only staged below.
      if (item_seq(item) <= confirmed_seq) {
        return stage_version(context, vault, std::move(item), confirmed, confirmed_seq);
      }
    }
    return stage_record(store, vault.vault_id, current, confirmed);
  });
}

}  // namespace tindrell
