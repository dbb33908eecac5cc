/*
 * Brings a vault up to the server's state page by page. Each round reads the cursor from the
 * store, fetches what follows it and applies that page in one transaction, which also moves the
 * cursor. The next round therefore depends on what the last one stored.
 */
#include "qx-sync/engine/pull.h"

#include "qx-sync/client/vaults.h"
#include "qx-sync/engine/apply.h"
#include "qx-sync/engine/rows.h"

namespace tindrell {
namespace {

constexpr uint32_t kPageSize = 500;

bool is_last(const Changes& page) {
  // An empty page ends the pull even if more is promised: the same request would otherwise go out
  // again without end.
  return !page.more || page.items.empty();
}

SyncResult<void> apply_page(const SyncContext& context, const OpenVault& vault, uint64_t since,
                            const Changes& page, SyncReport& report) {
  // The cursor would stop there, and every later revision would look old.
  if (page.head_revision > Store::kMaxRevision) {
    return fail(SyncError(SyncError::UnexpectedResponse, "head revision out of range"));
  }
  uint64_t reached = since;
  for (const ItemRecord& record : page.items) {
    // Revisions must rise strictly from the cursor on. After 10, the revisions 11 and 14 pass, but
    // a second 14 does not.
    if (record.revision <= reached) {
      return fail(SyncError::integrity_alarm(vault.vault_id, "server sent changes out of order"));
    }
    if (record.revision > Store::kMaxRevision) {
      return fail(SyncError(SyncError::UnexpectedResponse, "revision out of range"));
    }
    TRY(apply_record(context, vault, record, report));
    ++report.pulled;
    reached = record.revision;
  }
  // Only the last page may lift the cursor to the head, because before it there are still items in
  // between. With a last record of 14 and a head of 17, it ends at 17.
  if (is_last(page)) reached = std::max(reached, page.head_revision);
  return change_vault_row(context.store, vault.vault_id,
                          [&](VaultRow& row) { row.cursor = std::max(row.cursor, reached); });
}

/// One transaction keeps the user's saves out and costs one flush. It commits after an error too.
SyncResult<void> commit_page(const SyncContext& context, const OpenVault& vault, uint64_t since,
                             const Changes& page, SyncReport& report) {
  SyncResult<void> applied;
  const SyncResult<void> committed = context.store.transaction([&]() -> SyncResult<void> {
    // The error leaves through this variable, since returning it from the transaction's function
    // would not count as success.
    applied = apply_page(context, vault, since, page, report);
    return {};
  });
  return applied ? committed : applied;
}

}  // namespace

SyncResult<void> pull_changes(const SyncContext& context, const OpenVault& vault,
                              SyncReport& report) {
  for (;;) {
    const uint64_t since = TRY(context.store.vault_cursor(vault.vault_id));
    const Changes page = TRY(get_changes(context.client, vault.vault_id, since, kPageSize));
    TRY(commit_page(context, vault, since, page, report));
    if (is_last(page)) return {};
  }
}

}  // namespace tindrell
