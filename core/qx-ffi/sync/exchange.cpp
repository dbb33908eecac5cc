/*
 * Runs one sync of the unlocked account, with a single login and retry when the session is not
 * accepted, then stores the session and settles the primary vault.
 */
#include "qx-ffi/sync/exchange.h"

#include "qx-ffi/sync/identity.h"
#include "qx-ffi/sync/session.h"
#include "qx-sync/engine/sync.h"

namespace tindrell {

CoreResult<void> sync_account(Core& core, SyncReport& report) {
  const std::scoped_lock turn(core.sync_lock());
  const std::shared_ptr<SyncClient> client = TRY(sync_client(core));
  const UnlockedView vault = TRY(core.unlocked());
  const SyncContext context{*client, core.store(), *vault.keyset, client->signer().key_id(),
                            core.clock()};

  SyncResult<void> synced = sync_vaults(context, report);
  // Without a password in memory there is no retry, and the NotAuthenticated error goes to the
  // caller below.
  if (!synced && synced.error().kind == SyncError::NotAuthenticated && vault.opaque_password) {
    const Login login =
        TRY(ensure_session(core, *client, *vault.opaque_password, vault.account.account_id));
    if (login == Login::PendingApproval) return fail(CoreError::PendingApproval);
    // The same report is passed again, so the work of the first attempt stays in it.
    synced = sync_vaults(context, report);
  }
  TRY(reset_if_revoked(core, std::move(synced)));
  // A device without a vault would now start its own, and never show the account's items.
  if (report.vaults_synced == 0 && !report.skipped_vaults.empty()) {
    return fail(CoreError::invalid(
        "Your vault is not ready yet. Let your other device finish syncing, then sync again."));
  }
  // Comes after the check above because it creates a primary vault when the store has none.
  return store_session(core);
}

}  // namespace tindrell
