/*
 * Signs this device in to an existing account in a fixed order: find the account's id and
 * key-derivation parameters, derive the master keys from them, log in, then open the keyset and
 * unlock the vault. `sign_in_account` drives the helpers and takes the state lock twice, for a
 * first look at the stored record and inside `unlock_account`, but does not hold it in between. A
 * device with a stored record skips `fetch_account`. A new record is saved only after its keyset
 * and primary vault have opened.
 */
#include "qx-ffi/sync/sign_in.h"

namespace tindrell {
namespace {

/// The account's id and key-derivation parameters. This device's own copy beats the server's word.
CoreResult<PreloginResponse> find_account(SyncClient& client, const SignIn& sign_in,
                                          const std::optional<AccountRecord>& local) {
  if (local) return PreloginResponse{local->account_id, local->kdf};
  return TRY(prelogin(client, sign_in.expected_account, sign_in.email));
}

/// The server's copy of the account, checked against what the user's secrets open.
CoreResult<AccountRecord> fetch_account(Core& core, const PreloginResponse& found,
                                        const MasterKeys& keys) {
  // Asks for the client anew, because a login that gave the device a new identity has left the
  // caller's one out of date.
  const std::shared_ptr<SyncClient> client = TRY(sync_client(core));
  const AccountInfo info = TRY(get_account(*client));
  if (info.account_id != found.account_id) {
    return fail(CoreError::internal("server returned a different account"));
  }
  if (!info.kdf.meets_minimums()) return fail(CryptoError::KdfParamsTooWeak);
  const Keyset keyset = TRY(open_keyset(info.account_id, keys.auk, info.wrapped_keyset));
  // The keyset opened with the user's own key, so its public keys outrank the ones in the answer.
  if (!std::ranges::equal(info.sig_pk, keyset.sig.public_key) ||
      !std::ranges::equal(info.enc_pk, keyset.enc.public_key)) {
    return fail(CoreError::internal("server account keys do not match the keyset"));
  }
  // The parameters that have just opened the keyset: with any others it would never open again.
  return AccountRecord{.account_id = info.account_id,
                       .kdf = found.kdf,
                       .wrapped_keyset = info.wrapped_keyset,
                       .enc_pk = info.enc_pk,
                       .sig_pk = info.sig_pk};
}

CoreResult<void> unlock_account(Core& core, AccountRecord account, const MasterKeys& keys,
                                const SecretKey& secret_key) {
  // Held to the end, so that the check, the save and the new session are one step to others who
  // take the lock.
  const auto state = core.lock_state();
  // The stored record may have changed during the requests, and is the only key to its items.
  if (state->account && state->account->account_id != account.account_id) {
    return fail(CoreError::invalid("an account already exists on this device"));
  }
  if (state->account) account = *state->account;

  const Keyset keyset = TRY(open_keyset(account.account_id, keys.auk, account.wrapped_keyset));
  const SymmetricKey vault_key = TRY(core.open_primary_vault(keyset, account.primary_vault));
  if (!account.secret_key) account.secret_key = TRY(seal_local_secret_key(keyset, secret_key));
  // Saved before the state changes: if this fails, the account and session in memory stay as they
  // were.
  TRY(core.save_account(account));
  state->account = std::move(account);
  state->session.emplace(keyset, vault_key, keys.opaque_password);
  return {};
}

}  // namespace

CoreResult<Login> sign_in_account(Core& core, const SignIn& sign_in) {
  const std::shared_ptr<SyncClient> client = TRY(sync_client(core));
  // A copy, since the lock is let go at the end of this statement; `unlock_account` therefore
  // looks at the record again.
  std::optional<AccountRecord> account = core.lock_state()->account;
  const PreloginResponse found = TRY(find_account(*client, sign_in, account));
  // Needed with a local record too, since `find_account` returns that one without a look at the
  // expected id.
  if (sign_in.expected_account && sign_in.expected_account != found.account_id) {
    return fail(CoreError::invalid("the server holds a different account than the setup code"));
  }

  const MasterKeys keys = TRY(
      derive_master_keys(sign_in.master_password, sign_in.secret_key, found.account_id, found.kdf));
  const Login login =
      TRY(ensure_session(core, *client, keys.opaque_password, found.account_id, sign_in.extras));
  if (login == Login::PendingApproval) return login;

  if (!account) account = TRY(fetch_account(core, found, keys));
  TRY(unlock_account(core, *std::move(account), keys, sign_in.secret_key));
  return login;
}

}  // namespace tindrell
