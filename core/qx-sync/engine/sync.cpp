#include "qx-sync/engine/sync.h"

#include "qx-sync/engine/integrity.h"
#include "qx-sync/engine/outcome.h"
#include "qx-sync/engine/pull.h"
#include "qx-sync/engine/push.h"
#include "qx-sync/engine/rows.h"

namespace tindrell {
namespace {

constexpr int kMaxCatchUpRounds = 4;

/// Has the server keep a vault that it does not know.
SyncResult<void> create_on_server(const SyncContext& context, const VaultRow& row) {
  if (!row.meta) return fail(SyncError(SyncError::UnexpectedResponse, "vault without metadata"));
  SyncResult<void> created = create_vault(
      context.client, {.vault_id = row.vault_id, .sealed_key = row.sealed_key, .meta = row.meta});
  // A conflict means that the server has it already.
  if (created || created.error().kind == SyncError::VersionConflict) return {};
  return created;
}

/// Anyone can seal a key to the account, so it takes a manifest that the account has signed.
SyncResult<bool> belongs_to_account(const SyncContext& context, const Vault& vault) {
  if (!open_vault_key(context.keyset, vault.vault_id, vault.sealed_key)) return false;
  const std::optional<Manifest> manifest = TRY(get_manifest(context.client, vault.vault_id));
  return manifest && verify_manifest(context.keyset.sig.public_key, *manifest, vault.vault_id);
}

SyncResult<void> adopt(const SyncContext& context, const Vault& vault, SyncReport& report) {
  if (TRY(context.store.vault_get(vault.vault_id))) return {};
  if (!vault.meta) return fail(SyncError(SyncError::UnexpectedResponse, "vault without metadata"));
  if (TRY(belongs_to_account(context, vault))) {
    return context.store.vault_put({vault.vault_id, vault.sealed_key, vault.meta});
  }
  report.skipped_vaults.push_back(vault.vault_id);
  return {};
}

/// Pulls until the server's manifest can be checked. Another device may publish between our pull
/// and our check any number of times, so being behind proves nothing. Only a server that has shown
/// a manifest and then withholds its revisions is lying.
SyncResult<ManifestCheck> catch_up(const SyncContext& context, const OpenVault& vault,
                                   SyncReport& report) {
  TRY(pull_changes(context, vault, report));
  for (int round = 0; round < kMaxCatchUpRounds; ++round) {
    const ManifestCheck check = TRY(check_manifest(context, vault.vault_id));
    if (check.outcome != ManifestCheck::Ahead) return check;
    TRY(pull_changes(context, vault, report));
    if (TRY(context.store.vault_cursor(vault.vault_id)) < check.body.head_revision) {
      return fail(SyncError::integrity_alarm(
          vault.vault_id, "manifest describes revisions the server will not send"));
    }
  }
  return fail(SyncError::ManifestAhead);
}

SyncResult<void> exchange_changes(const SyncContext& context, const VaultRow& row,
                                  SyncReport& report) {
  const SymmetricKey key = TRY(open_vault_key(context.keyset, row.vault_id, row.sealed_key));
  const OpenVault vault{context.keyset.account_id, row.vault_id, key};
  const ManifestCheck check = TRY(catch_up(context, vault, report));

  const uint32_t pushed_before = report.pushed;
  const uint32_t pulled_before = report.pulled;
  SyncResult<void> pushed = push_changes(context, vault, report);
  // Nothing more goes to a server caught lying about this vault, not even a manifest.
  if (!pushed && pushed.error().kind == SyncError::IntegrityAlarm) return pushed;
  Outcome outcome;
  if (!outcome.add(pushed)) return outcome.result();
  // What did go out is signed for all the same, and a row that the server refused counts as its
  // confirmed copy, which the server still holds. What went out in a run whose publish the server
  // refused is signed too, or no manifest would ever cover it. The check has compared the items
  // already, and only what was pushed or pulled since can have changed them.
  const bool changed = report.pushed != pushed_before || report.pulled != pulled_before;
  if (changed || !check.signs_copies) {
    outcome.add([&]() -> SyncResult<void> {
      TRY(pull_changes(context, vault, report));
      return publish_manifest(context, row.vault_id);
    }());
  }
  return outcome.result();
}

SyncResult<void> sync_vault(const SyncContext& context, const VaultRow& row, SyncReport& report) {
  if (row.integrity_alarm) {
    return fail(SyncError::integrity_alarm(
        row.vault_id, "an earlier sync detected tampering; syncing this vault is stopped"));
  }
  SyncResult<void> synced = exchange_changes(context, row, report);
  if (synced) {
    ++report.vaults_synced;
  } else if (synced.error().kind == SyncError::IntegrityAlarm) {
    TRY(change_vault_row(context.store, row.vault_id,
                         [](VaultRow& stored) { stored.integrity_alarm = true; }));
  }
  return synced;
}

}  // namespace

SyncResult<void> sync_vaults(const SyncContext& context, SyncReport& report) {
  const std::vector<Vault> listed = TRY(list_vaults(context.client));
  Outcome outcome;
  for (const VaultRow& row : TRY(context.store.vault_list())) {
    if (std::ranges::find(listed, row.vault_id, &Vault::vault_id) != listed.end()) continue;
    if (!outcome.add(create_on_server(context, row))) return outcome.result();
  }
  for (const Vault& vault : listed) {
    if (!outcome.add(adopt(context, vault, report))) return outcome.result();
  }
  for (const VaultRow& row : TRY(context.store.vault_list())) {
    if (!outcome.add(sync_vault(context, row, report))) return outcome.result();
  }
  return outcome.result();
}

}  // namespace tindrell
