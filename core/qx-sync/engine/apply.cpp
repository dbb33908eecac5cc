#include "qx-sync/engine/apply.h"

#include "qx-sync/engine/merge.h"
#include "qx-sync/engine/rows.h"
#include "qx-sync/engine/verify.h"

namespace tindrell {
namespace {

/// What the pending change and `remote` may both have started from: the copy that the server
/// confirmed, then the versions that this device wrote on top of it before `remote` was edited. A
/// push whose answer was lost leaves its version only in the history, yet the server may hold it,
/// and another device may have built on it. An edit is stamped past the version that it edits, so
/// a version stamped later than `remote` is only this device's own, and counting it as a base would
/// hand a conflict over that member to `remote` whatever the times.
SyncResult<std::vector<json::Value>> merge_bases(const SyncContext& context, const OpenVault& vault,
                                                 const ItemRow& row, const json::Value& remote) {
  std::vector<json::Value> bases(1);
  if (row.base && !row.base->deleted) {
    bases[0] = TRY(open_record(vault, *row.base)).value_or(nullptr);
  }
  const Uuid& item_id = row.record.item_id;
  for (const HistoryEntry& entry : TRY(context.store.history_list(vault.vault_id, item_id))) {
    if (entry.revision != row.base_revision()) continue;
    const ItemRecord version{item_id, entry.revision, false, entry.wrapped_item_key, entry.payload};
    json::Value item = TRY(open_version(vault, version));
    if (!json::find(item, "deleted") && modified_at(item) <= modified_at(remote)) {
      bases.push_back(std::move(item));
    }
  }
  return bases;
}

SyncResult<void> merge_edits(const SyncContext& context, const OpenVault& vault, const ItemRow& row,
                             const ItemRecord& pulled, const json::Value& remote) {
  const std::vector<json::Value> bases = TRY(merge_bases(context, vault, row, remote));
  MergeOutcome merge = merge_item(bases, TRY(open_version(vault, row.record)), remote);

  if (merge.keep_local) TRY(keep_in_history(context, vault.vault_id, row.record));
  if (merge.keep_remote) TRY(keep_in_history(context, vault.vault_id, pulled));
  if (merge.value == remote) return context.store.item_put_clean(vault.vault_id, pulled);
  return stage_version(context, vault, std::move(merge.value), pulled, item_seq(remote));
}

/// Another device's version, `remote` in plaintext, meets the change that is pending in `row`.
SyncResult<void> reconcile(const SyncContext& context, const OpenVault& vault, const ItemRow& row,
                           const ItemRecord& pulled, const json::Value& remote,
                           SyncReport& report) {
  if (row.record.deleted) {
    // An honest writer raises `seq`, so this is the version that the user deleted, served again.
    if (row.base && TRY(open_record(vault, *row.base)) == remote) {
      return stage_record(context.store, vault.vault_id, row.record, pulled);
    }
    TRY(context.store.item_put_clean(vault.vault_id, pulled));
  } else if (pulled.deleted) {
    json::Value local = TRY(open_version(vault, row.record));
    TRY(stage_version(context, vault, std::move(local), pulled, item_seq(remote)));
  } else {
    TRY(merge_edits(context, vault, row, pulled, remote));
    ++report.merged;
  }
  if (row.record.deleted != pulled.deleted) report.restored.push_back(pulled.item_id);
  return {};
}

}  // namespace

SyncResult<void> apply_record(const SyncContext& context, const OpenVault& vault,
                              const ItemRecord& pulled, SyncReport& report) {
  Store& store = context.store;
  const std::optional<ItemRow> row = TRY(store.item_get(vault.vault_id, pulled.item_id));
  if (row && pulled.revision <= row->base_revision()) return {};

  const json::Value remote = TRY(verify_record(vault, row ? row->base : std::nullopt, pulled));
  if (row && row->state == ItemState::Clean) return store.item_put_clean(vault.vault_id, pulled);

  // A version from this device's own past is a push whose answer was lost. Taken for another
  // device's edit, it could undo what the user has done since.
  if (TRY(in_history(store, vault.vault_id, pulled))) return mark_pushed(context, vault, pulled);

  if (!row) return store.item_put_clean(vault.vault_id, pulled);
  return reconcile(context, vault, *row, pulled, remote, report);
}

}  // namespace tindrell
