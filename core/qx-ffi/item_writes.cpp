/*
 * Creates, edits and deletes items of the primary vault in the local store. Saves and edits both
 * run through change_item, which in one store transaction reads the row, opens it, lets a callback
 * turn the old item into the new one, and has write_item seal and store the result. Deletion takes
 * its own path: it leaves a sealed tombstone or drops the row. The vault must be unlocked and its
 * primary vault known before any of these writes starts.
 */
#include "qx-base/numbers.h"
#include "qx-ffi/core.h"
#include "qx-sync/engine/records.h"

namespace tindrell {
namespace {

/// Until the account has a primary vault, the session holds only a placeholder for its key.
CoreResult<void> require_primary_vault(const UnlockedView& vault) {
  if (vault.account.primary_vault.is_nil()) {
    return fail(CoreError::internal("primary vault missing"));
  }
  return {};
}

}  // namespace

Item Core::new_item() {
  const auto now = static_cast<int64_t>(clock_.unix_now());
  return {.created_at = now, .modified_at = now};
}

// Runs inside the caller's transaction, so that the sequence number, the history entry and the new
// row belong together. `replaced` is the record from which the item was opened. It is null for a
// new item, which gets no history entry and keeps the modified_at it came with.
CoreResult<void> Core::write_item(const UnlockedView& vault, Item item,
                                  const ItemRecord* replaced) {
  const Uuid& vault_id = vault.account.primary_vault;
  const uint64_t now = clock_.unix_now();
  item.seq = TRY(next_item_seq(*store_, vault.primary(), item.id));
  // With a stored time of 500 and a clock at 400, the larger of 400 and 501 is taken, so the edit
  // still counts as the later one.
  if (replaced) {
    // Merges go by this time, so it must advance even when the clock has gone back.
    item.modified_at = std::max(static_cast<int64_t>(now), saturating_next(item.modified_at));
    TRY(store_->history_add(vault_id, item.id, *history_entry(*replaced, now)));
  }
  SealedItem sealed = TRY(seal_item(vault.primary(), item.id, bytes_of(item.serialize())));
  return store_->item_put_pending(vault_id, {.item_id = item.id,
                                             .wrapped_item_key = std::move(sealed.wrapped_item_key),
                                             .payload = std::move(sealed.payload),
                                             .updated_by = vault.device_id});
}

CoreResult<void> Core::change_item(const UnlockedView& vault, const Uuid& id,
                                   const ItemChange& change) {
  TRY(require_primary_vault(vault));
  return store_->transaction([&]() -> CoreResult<void> {
    const std::optional<ItemRow> row = TRY(store_->item_get(vault.account.primary_vault, id));
    std::optional<Item> stored;
    if (row) stored = TRY(open_item_row(vault, row->record));
    const ItemRecord* replaced = stored ? &row->record : nullptr;
    Item item = TRY(change(std::move(stored)));
    // Set after the callback, whatever id that left in the item: write_item finds the sequence
    // number, seals and stores by item.id, and an item from new_item has no id yet.
    item.id = id;
    return write_item(vault, std::move(item), replaced);
  });
}

CoreResult<void> Core::edit_item(std::string_view id, const std::function<void(ItemView&)>& edit) {
  const Uuid item_id = TRY(parse_item_id(id));
  const UnlockedView vault = TRY(unlocked());
  return change_item(vault, item_id, [&](std::optional<Item> item) -> CoreResult<Item> {
    if (!item) return fail(CoreError::NotFound);
    ItemView view = item_view(*item);
    edit(view);
    apply_view(*item, std::move(view));
    return *std::move(item);
  });
}

CoreResult<std::string> Core::save_item(ItemView view) {
  const UnlockedView vault = TRY(unlocked());
  TRY(require_primary_vault(vault));
  // Has to be read before the view is moved into the item below. An id without a stored item is no
  // error here, unlike in edit_item: the save creates an item under it.
  const Uuid id = view.id.empty() ? Uuid::random() : TRY(parse_item_id(view.id));
  TRY(change_item(vault, id, [&](std::optional<Item> stored) {
    Item item = std::move(stored).value_or(new_item());
    apply_view(item, std::move(view));
    return item;
  }));
  return to_string(id);
}

CoreResult<void> Core::delete_item(std::string_view id) {
  const Uuid item_id = TRY(parse_item_id(id));
  const UnlockedView vault = TRY(unlocked());
  TRY(require_primary_vault(vault));
  const Uuid& vault_id = vault.account.primary_vault;
  return store_->transaction([&]() -> CoreResult<void> {
    const std::optional<ItemRow> row = TRY(store_->item_get(vault_id, item_id));
    // A tombstone counts as absent, so deleting an item twice reports NotFound.
    if (!row || row->record.deleted) return fail(CoreError::NotFound);
    // No other device has to hear of an item that never reached the server.
    if (!row->base) return store_->item_delete(vault_id, item_id);

    const uint64_t seq = TRY(next_item_seq(*store_, vault.primary(), item_id));
    const Stamp stamp{row->record.updated_by, clock_.unix_now()};
    ItemRecord tombstone = TRY(seal_tombstone_record(vault.primary(), item_id, seq, stamp));
    return store_->item_put_pending(vault_id, std::move(tombstone));
  });
}

}  // namespace tindrell
