#include "qx-sync/engine/push.h"

#include <fmt/format.h>

#include <set>

#include "qx-sync/client/vaults.h"
#include "qx-sync/engine/outcome.h"
#include "qx-sync/engine/pull.h"
#include "qx-sync/engine/rows.h"

namespace tindrell {
namespace {

constexpr int kMaxPasses = 4;

/// Seals a deletion that was staged without its tombstone.
SyncResult<void> seal_tombstone(const SyncContext& context, const OpenVault& vault, ItemRow& row) {
  const Uuid item_id = row.record.item_id;
  const uint64_t seq = TRY(next_item_seq(context.store, vault, item_id));
  row.record = TRY(seal_tombstone_record(vault, item_id, seq, context.stamp()));
  return context.store.item_put_pending(vault.vault_id, row.record);
}

/// The item's row as it is now, ready to be sent; none when there is nothing left to send.
SyncResult<std::optional<ItemRow>> outgoing_row(const SyncContext& context, const OpenVault& vault,
                                                const Uuid& item_id) {
  Store& store = context.store;
  return store.transaction([&]() -> SyncResult<std::optional<ItemRow>> {
    std::optional<ItemRow> row = TRY(store.item_get(vault.vault_id, item_id));
    if (!row || row->state != ItemState::Pending) return std::nullopt;
    if (row->record.deleted && !row->base) {
      TRY(store.item_delete(vault.vault_id, item_id));
      return std::nullopt;
    }
    if (row->record.deleted && !row->record.payload) TRY(seal_tombstone(context, vault, *row));
    if (!row->record.is_sealed()) {
      return fail(SyncError(SyncError::UnexpectedResponse,
                            fmt::format("pending item {} has no ciphertext", to_string(item_id))));
    }
    return row;
  });
}

/// The server's copy takes the place of ours, so it has to be what we sent.
SyncResult<ItemRecord> send_row(SyncClient& client, const Uuid& vault_id, const ItemRow& row) {
  const ItemRecord& sent = row.record;
  const ItemWrite write{*sent.wrapped_item_key, *sent.payload, sent.deleted};
  ItemRecord stored = TRY(put_item(client, vault_id, sent.item_id, write, row.base_revision()));
  if (!same_version(stored, sent) || stored.revision <= row.base_revision() ||
      stored.revision > Store::kMaxRevision) {
    return fail(SyncError(
        SyncError::UnexpectedResponse,
        fmt::format("the answer to writing item {} is not that write", to_string(sent.item_id))));
  }
  return stored;
}

/// Whether a version went to the server. `RevisionConflict` when another version was there first.
SyncResult<bool> push_item(const SyncContext& context, const OpenVault& vault,
                           const Uuid& item_id) {
  const std::optional<ItemRow> row = TRY(outgoing_row(context, vault, item_id));
  if (!row) return false;

  const SyncResult<ItemRecord> stored = send_row(context.client, vault.vault_id, *row);
  if (stored) {
    TRY(mark_pushed(context, vault, *stored));
    return true;
  }
  // The server may have stored it all the same. A later pull will know it by the history.
  if (stored.error().kind != SyncError::RevisionConflict && !row->record.deleted) {
    TRY(keep_in_history(context, vault.vault_id, row->record));
  }
  return fail(stored.error());
}

/// The rows that the server has refused in this run, other than for a conflict. Each waits for the
/// next run, so that one the server will never take holds back none of the others.
struct Refused {
  std::set<Uuid> items;
  Outcome outcome;
};

/// Sends each pending row that was not refused before. Gives the conflict, if another device was
/// first with one of them, and fails only where the exchange ends.
SyncResult<std::optional<SyncError>> push_pass(const SyncContext& context, const OpenVault& vault,
                                               Refused& refused, SyncReport& report) {
  std::optional<SyncError> conflict;
  for (const ItemRow& row : TRY(context.store.items_pending(vault.vault_id))) {
    const Uuid& item_id = row.record.item_id;
    if (refused.items.contains(item_id)) continue;
    const SyncResult<bool> pushed = push_item(context, vault, item_id);
    if (pushed) {
      report.pushed += *pushed ? 1 : 0;
    } else if (pushed.error().kind == SyncError::RevisionConflict) {
      conflict = pushed.error();
    } else if (refused.outcome.add(fail(pushed.error()))) {
      refused.items.insert(item_id);
    } else {
      return fail(pushed.error());
    }
  }
  return conflict;
}

}  // namespace

SyncResult<void> push_changes(const SyncContext& context, const OpenVault& vault,
                              SyncReport& report) {
  Refused refused;
  std::optional<SyncError> conflict;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    conflict = TRY(push_pass(context, vault, refused, report));
    if (!conflict) return refused.outcome.result();
    const SyncResult<void> pulled = pull_changes(context, vault, report);
    if (!pulled) {
      refused.outcome.add(pulled);
      return refused.outcome.result();
    }
  }
  // A server that refuses every write would otherwise pass for one that is in step.
  const auto still_conflicted = [&](const ItemRow& row) {
    return !refused.items.contains(row.record.item_id);
  };
  if (std::ranges::any_of(TRY(context.store.items_pending(vault.vault_id)), still_conflicted)) {
    refused.outcome.add(fail(*std::move(conflict)));
  }
  return refused.outcome.result();
}

}  // namespace tindrell
