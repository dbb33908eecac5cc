/*
 * Manages the link between the core and the sync server: it builds and caches the client, logs in,
 * and keeps the session token in the store so that a later client can resume it. After a sync it
 * also settles which vault is the primary one. The cached client lives in the core state and is
 * valid for one device identity; a reset drops it, and the next request for a client builds
 * another.
 */
#include "qx-ffi/sync/session.h"

#include "qx-base/text.h"
#include "qx-ffi/sync/identity.h"
#include "qx-sync/client/server_settings.h"

namespace tindrell {
namespace {

// Shares ownership of the identity it was built with, so its key id does not change when the core
// state moves to a new identity.
class IdentitySigner : public RequestSigner {
 public:
  explicit IdentitySigner(std::shared_ptr<const DeviceIdentity> identity)
      : identity_(std::move(identity)) {}

  Uuid key_id() const override { return identity_->device_id; }
  Bytes public_key() const override { return identity_->signer->public_key(); }

  SyncResult<Bytes> sign(ByteView message) const override {
    const auto signature = identity_->signer->sign(message);
    if (!signature) return fail(SyncError(SyncError::Signer, to_string(signature.error())));
    return to_bytes(*signature);
  }

 private:
  std::shared_ptr<const DeviceIdentity> identity_;
};

CoreResult<Login> log_in(Core& core, SyncClient& client, const Secret<32>& opaque_password,
                         const Uuid& account_id, const LoginExtras& extras) {
  const DeviceEnroll device = TRY(device_enroll(core));
  const std::optional<SecretText> token =
      TRY(password_login(client, device, opaque_password, account_id, extras));
  // No token means that the login awaits approval; nothing is stored then.
  if (!token) return Login::PendingApproval;
  TRY(core.store().meta_put(kSessionKey, bytes_of(*token)));
  return Login::Done;
}

/// Takes the first vault that the sync has brought, or else starts one.
CoreResult<SymmetricKey> settle_primary_vault(Core& core, const Keyset& keyset,
                                              AccountRecord& account) {
  const std::vector<VaultRow> vaults = TRY(core.store().vault_list());
  account.primary_vault = vaults.empty() ? Uuid::random() : vaults.front().vault_id;
  // `store_session` runs this in a transaction, so the saved account and the vault it names
  // succeed or fail together.
  TRY(core.save_account(account));
  return vaults.empty() ? core.create_primary_vault(keyset, account.primary_vault)
                        : core.open_primary_vault(keyset, account.primary_vault);
}

}  // namespace

CoreResult<std::shared_ptr<SyncClient>> sync_client(Core& core) {
  // Held to the end, so that two callers at once cannot build two clients.
  const auto state = core.lock_state();
  if (state->client) return state->client;
  if (!state->server || !state->device) return fail(CoreError::NotConfigured);

  std::string base = TRY(check_server_url(state->server->url));
  TlsConfig tls = TRY(tls_config(state->server->pins));
  const std::optional<SecretBytes> token = TRY(core.store().meta_get(kSessionKey));
  state->client = std::make_shared<SyncClient>(
      std::move(base), std::move(tls), std::make_shared<IdentitySigner>(state->device->identity),
      core.clock(), core.requests_stop_token());
  // Resumes the stored session, which spares a login after a restart.
  if (token) state->client->set_session(SecretText(repair_utf8(text_of(*token))));
  return state->client;
}

CoreResult<Login> ensure_session(Core& core, SyncClient& client, const Secret<32>& opaque_password,
                                 const Uuid& account_id, const LoginExtras& extras) {
  CoreResult<Login> login = log_in(core, client, opaque_password, account_id, extras);
  if (login || login.error().kind != CoreError::DeviceRevoked) return login;

  TRY(reset_device_identity(core));
  // The identity is already replaced at this point. Without a ticket the caller still gets the
  // DeviceRevoked error and has to start a new login.
  if (!extras.ticket) return login;
  // The reset dropped the cached client, and `client` still signs under the old id, so the second
  // attempt needs a new one.
  const std::shared_ptr<SyncClient> new_client = TRY(sync_client(core));
  return log_in(core, *new_client, opaque_password, account_id, extras);
}

CoreResult<void> store_session(Core& core) {
  const auto state = core.lock_state();
  if (const auto token = state->client ? state->client->session_token() : std::nullopt) {
    TRY(core.store().meta_put(kSessionKey, bytes_of(*token)));
  }
  // A primary vault that is already chosen stays; only a nil id goes on to the steps below, which
  // need the keyset of an unlocked session.
  if (!state->account || !state->account->primary_vault.is_nil()) return {};
  if (!state->session) return fail(CoreError::Locked);

  // Works on a copy, so that a failed transaction leaves the account in memory as it was.
  AccountRecord account = *state->account;
  const SymmetricKey key = TRY(core.store().transaction(
      [&] { return settle_primary_vault(core, *state->session->keyset, account); }));
  state->account = std::move(account);
  state->session->primary_vault = std::make_shared<SymmetricKey>(key);
  return {};
}

// Tells whether a token is stored, not whether the server still accepts it.
CoreResult<bool> has_stored_session(Core& core) {
  return TRY(core.store().meta_get(kSessionKey)).has_value();
}

}  // namespace tindrell
