/*
 * Reads the server's setup status and registers the local account there. Registration needs an
 * unlocked vault with its password still in memory, uploads the account together with this device,
 * and then logs in.
 */
#include "qx-ffi/sync/registration.h"

#include "qx-ffi/sync/identity.h"
#include "qx-ffi/sync/session.h"
#include "qx-sync/client/setup.h"

namespace tindrell {

CoreResult<ServerSetupStatus> server_info(Core& core) {
  const std::shared_ptr<SyncClient> client = TRY(sync_client(core));
  const ServerInfo info = TRY(get_server_info(*client));
  return ServerSetupStatus{.version = info.version,
                           .min_client = info.min_client,
                           .api = info.api,
                           .setup_open = info.setup_open,
                           .registration_enabled = info.registration.has_value(),
                           .registration_open = info.registration == ServerRegistration::Open};
}

CoreResult<void> register_account(Core& core, std::string_view setup_token,
                                  const std::optional<std::string>& email) {
  const std::shared_ptr<SyncClient> client = TRY(sync_client(core));
  const UnlockedView vault = TRY(core.unlocked());
  // Both the upload and the login take this password, and `reset_device_identity` clears it, so an
  // unlocked vault alone is not enough.
  if (!vault.opaque_password) return fail(CoreError::NotAuthenticated);
  const DeviceEnroll device = TRY(device_enroll(core));

  const AccountInfo account{.account_id = vault.account.account_id,
                            .kdf = vault.account.kdf,
                            .enc_pk = vault.account.enc_pk,
                            .sig_pk = vault.account.sig_pk,
                            .wrapped_keyset = vault.account.wrapped_keyset,
                            .email = email};
  // A failed upload returns here, before the account is noted as held by the server.
  TRY(upload_account(*client, setup_token, account, device, *vault.opaque_password));
  // From here on the server has the account, whether or not the sign-in below goes through.
  core.note_server_holds_account(*client);
  // Just errors are passed on: a login that waits for approval also counts as a successful
  // registration.
  TRY(ensure_session(core, *client, *vault.opaque_password, account.account_id));
  return {};
}

}  // namespace tindrell
