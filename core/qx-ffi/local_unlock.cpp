/*
 * Lets a random 32-byte key open the vault in place of the master password. Enabling seals the
 * open session's keyset under that key and stores it in the account record; unlocking reverses
 * this and builds a new session. The key itself goes to the caller and is not put in the record.
 * Each method holds the state lock from its first check to its last change.
 */
#include "qx-base/random.h"
#include "qx-ffi/core.h"

namespace tindrell {

CoreResult<Secret<32>> Core::enable_local_unlock() {
  const auto state = state_.lock();
  if (!state->session) return fail(CoreError::Locked);
  if (!state->account) return fail(CoreError::NoAccount);
  const UnlockedSession& session = *state->session;
  AccountRecord account = *state->account;

  const Secret<32> key = random_secret<32>();
  // Emplacing discards an earlier record. Enabling again therefore makes the previous key useless,
  // since the stored keyset is now sealed under the new one.
  LocalUnlockRecord& record = account.local_unlock.emplace();
  record.keyset = TRY(seal_keyset(*session.keyset, local_keyset_key(key)));
  if (session.opaque_password) {
    record.auth_input = TRY(seal_auth_input(key, account.account_id, *session.opaque_password));
  }
  TRY(replace_account(*state, std::move(account)));
  return key;
}

CoreResult<void> Core::disable_local_unlock() {
  const auto state = state_.lock();
  if (!state->account) return fail(CoreError::NoAccount);
  AccountRecord account = *state->account;
  account.local_unlock.reset();
  return replace_account(*state, std::move(account));
}

CoreResult<void> Core::unlock_with_local_key(ByteView local_unlock_key) {
  const auto key = to_fixed<Secret<32>>(local_unlock_key);
  if (!key) return fail(CoreError::invalid("local unlock key must be 32 bytes"));
  const auto state = state_.lock();
  if (!state->account) return fail(CoreError::NoAccount);
  const AccountRecord& account = *state->account;
  if (!account.local_unlock) return fail(CoreError::invalid("local unlock is not enabled"));

  const Keyset keyset =
      TRY(open_keyset(account.account_id, local_keyset_key(*key), account.local_unlock->keyset));
  std::optional<Secret<32>> opaque_password;
  // Absent when the session that enabled local unlock had no opaque_password. The vault opens all
  // the same, but the new session lacks it too, and enabling again from there stores none.
  if (const auto& sealed = account.local_unlock->auth_input) {
    opaque_password = to_fixed<Secret<32>>(TRY(open_auth_input(*key, account.account_id, *sealed)));
    if (!opaque_password) return fail(CoreError::internal("auth input length"));
  }
  const SymmetricKey vault_key = TRY(open_primary_vault(keyset, account.primary_vault));
  state->session.emplace(keyset, vault_key, opaque_password);
  return {};
}

}  // namespace tindrell
