#pragma once

#include "qx-sync/engine/context.h"

// What the steps of a sync share in reading and changing the store's rows. The user saves and
// deletes items meanwhile, so whatever reads a row and then writes it runs in a transaction.

namespace tindrell {

/// Writes the vault's row only if `change` changed it. The row must exist.
SyncResult<void> change_vault_row(Store& store, const Uuid& vault_id,
                                  const std::function<void(VaultRow&)>& change);

/// The copies that the server has confirmed, by item id.
SyncResult<std::vector<ItemRecord>> vault_items(Store& store, const Uuid& vault_id);

/// Whether two records hold the same sealed version, whatever the server has added to them.
bool same_version(const ItemRecord& a, const ItemRecord& b);

/// The plaintext of a record that must have one.
SyncResult<json::Value> open_version(const OpenVault& vault, const ItemRecord& record);

SyncResult<bool> in_history(Store& store, const Uuid& vault_id, const ItemRecord& record);
SyncResult<void> keep_in_history(const SyncContext& context, const Uuid& vault_id,
                                 const ItemRecord& record);

/// Keeps `record` pending on top of the server's `base`, expecting the server to be there.
SyncResult<void> stage_record(Store& store, const Uuid& vault_id, ItemRecord record,
                              const ItemRecord& base);

/// Stages `item` as the version that follows the server's `base`, whose counter is `base_seq`.
SyncResult<void> stage_version(const SyncContext& context, const OpenVault& vault, json::Value item,
                               const ItemRecord& base, uint64_t base_seq);

/// Notes that the server holds `confirmed`, a version that this device wrote. Whatever the user has
/// done to the item since, deleting it included, stays pending on top of it.
SyncResult<void> mark_pushed(const SyncContext& context, const OpenVault& vault,
                             const ItemRecord& confirmed);

}  // namespace tindrell
