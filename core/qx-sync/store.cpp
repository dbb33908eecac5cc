/*
 * Builds the store's helpers out of the virtual row operations. The two that change part of a row
 * read it and write it back inside one transaction, so no other thread's write can fall between
 * and be lost.
 */
#include "qx-sync/store.h"

namespace tindrell {
std::string to_string(const StoreError& error) {
  return error.kind == StoreError::NotFound ? "not found" : "storage I/O: " + error.text;
}

StoreResult<VaultRow> Store::existing_vault(const Uuid& vault_id) {
  std::optional<VaultRow> row = TRY(vault_get(vault_id));
  if (!row) return fail(StoreError::NotFound);
  return *std::move(row);
}

StoreResult<uint64_t> Store::vault_cursor(const Uuid& vault_id) {
  return TRY(existing_vault(vault_id)).cursor;
}

StoreResult<void> Store::set_vault_cursor(const Uuid& vault_id, uint64_t cursor) {
  return transaction([&]() -> StoreResult<void> {
    VaultRow row = TRY(existing_vault(vault_id));
    row.cursor = cursor;
    return vault_put(row);
  });
}

StoreResult<void> Store::item_put_clean(const Uuid& vault_id, const ItemRecord& record) {
  // Record and base become the same copy, so a later local change starts from this revision.
  return item_put(vault_id, {.record = record, .base = record, .state = ItemState::Clean});
}

StoreResult<void> Store::item_put_pending(const Uuid& vault_id, ItemRecord record) {
  return transaction([&]() -> StoreResult<void> {
    ItemRow row = TRY(item_get(vault_id, record.item_id)).value_or(ItemRow{});
    row.record = std::move(record);
    // With a base at revision 7 the record is stored as 7, whatever the caller passed; a new item
    // has no base and gets 0.
    row.record.revision = row.base_revision();
    row.state = ItemState::Pending;
    return item_put(vault_id, row);
  });
}

}  // namespace tindrell
