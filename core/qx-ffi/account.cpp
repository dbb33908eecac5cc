/*
 * Creates the device's account, unlocks it and checks a master password again. The password and
 * the Secret Key derive the master keys, these open the keyset, and the keyset opens the key of
 * the primary vault. Creating and unlocking hold the state lock from their first look at the
 * account to the end. Both write to the store before they change the state in memory, so a failed
 * write starts no session.
 */
#include "qx-base/random.h"
#include "qx-base/text.h"
#include "qx-ffi/core.h"

namespace tindrell {
namespace {

constexpr size_t kMinPasswordChars = 10;
constexpr std::string_view kPrimaryVaultMeta = R"({"name":"Personal"})";

}  // namespace

CoreResult<SecretText> Core::create_account(std::string_view master_password) {
  if (count_chars(master_password) < kMinPasswordChars) {
    return fail(CoreError::invalid("master password must be at least 10 characters"));
  }
  // Held until the return, so two calls at once cannot both find that there is no account.
  const auto state = state_.lock();
  if (state->account) return fail(CoreError::invalid("an account already exists on this device"));

  const Keyset keyset = Keyset::generate(Uuid::random());
  const SecretKey secret_key = random_secret<16>();
  AccountRecord account{.account_id = keyset.account_id,
                        .kdf = KdfParams::for_new_account(),
                        .enc_pk = to_bytes(keyset.enc.public_key),
                        .sig_pk = to_bytes(keyset.sig.public_key),
                        .primary_vault = Uuid::random()};
  const MasterKeys keys =
      TRY(derive_master_keys(master_password, secret_key, account.account_id, account.kdf));
  // The record keeps the keyset only sealed under a master key, and the Secret Key only sealed to
  // the keyset.
  account.wrapped_keyset = TRY(seal_keyset(keyset, keys.auk));
  account.secret_key = TRY(seal_local_secret_key(keyset, secret_key));

  // A vault row without its account could never be opened, and would stop every later sync.
  const SymmetricKey vault_key = TRY(store_->transaction([&]() -> CoreResult<SymmetricKey> {
    // The save and the vault's creation share one transaction, and an error from either leaves
    // through it.
    TRY(save_account(account));
    return create_primary_vault(keyset, account.primary_vault);
  }));
  state->account = std::move(account);
  state->session.emplace(keyset, vault_key, keys.opaque_password);
  // The caller needs this text later, because `unlock` asks for the Secret Key.
  return format_secret_key(secret_key);
}

CoreResult<void> Core::unlock(std::string_view master_password, std::string_view secret_key) {
  const auto state = state_.lock();
  if (!state->account) return fail(CoreError::NoAccount);
  // A copy, so that the state keeps the old record if a step below fails.
  AccountRecord account = *state->account;

  const SecretKey parsed_key = TRY(parse_secret_key(secret_key));
  const MasterKeys keys =
      TRY(derive_master_keys(master_password, parsed_key, account.account_id, account.kdf));
  // Deriving keys does not tell whether the password was right. A wrong password or Secret Key
  // shows here, when the keyset does not open.
  const Keyset keyset = TRY(open_keyset(account.account_id, keys.auk, account.wrapped_keyset));
  const SymmetricKey vault_key = TRY(open_primary_vault(keyset, account.primary_vault));

  // A record without a sealed Secret Key gains one at the first full unlock, and later unlocks
  // skip the write.
  if (!account.secret_key) {
    account.secret_key = TRY(seal_local_secret_key(keyset, parsed_key));
    TRY(replace_account(*state, std::move(account)));
  }
  state->session.emplace(keyset, vault_key, keys.opaque_password);
  return {};
}

// Takes the Secret Key from the record, so the password alone is enough. The keyset opened here is
// dropped and the running session stays as it is.
CoreResult<void> Core::verify_master_password(std::string_view master_password) const {
  const UnlockedView vault = TRY(unlocked());
  const AccountRecord& account = vault.account;
  const SecretKey secret_key = TRY(stored_secret_key(vault));
  const MasterKeys keys =
      TRY(derive_master_keys(master_password, secret_key, account.account_id, account.kdf));
  if (!open_keyset(account.account_id, keys.auk, account.wrapped_keyset)) {
    return fail(CoreError::BadCredentials);
  }
  return {};
}

CoreResult<SymmetricKey> Core::open_primary_vault(const Keyset& keyset, const Uuid& vault_id) {
  // No vault has arrived yet. The empty key lets `unlock` succeed all the same.
  if (vault_id.is_nil()) return SymmetricKey{};
  const std::optional<VaultRow> row = TRY(store_->vault_get(vault_id));
  if (!row) return fail(CoreError::internal("primary vault missing"));
  return open_vault_key(keyset, vault_id, row->sealed_key);
}

CoreResult<SymmetricKey> Core::create_primary_vault(const Keyset& keyset, const Uuid& vault_id) {
  const SymmetricKey key = SymmetricKey::random();
  VaultRow row{.vault_id = vault_id};
  // The vault's key is sealed to the keyset, and its metadata with that key. Both come before the
  // write, so a failure to seal stores no row.
  row.sealed_key = TRY(seal_vault_key(keyset, vault_id, key));
  row.meta = TRY(seal_vault_meta({keyset.account_id, vault_id, key}, bytes_of(kPrimaryVaultMeta)));
  TRY(store_->vault_put(row));
  return key;
}

CoreResult<void> Core::save_account(const AccountRecord& account) {
  return store_->meta_put(kAccountKey, bytes_of(json::write(account)));
}

// The caller passes the state it has locked. Saving comes first, so memory never holds a record
// that the store refused.
CoreResult<void> Core::replace_account(CoreState& state, AccountRecord account) {
  TRY(save_account(account));
  state.account = std::move(account);
  return {};
}

CoreResult<SecretKey> stored_secret_key(const UnlockedView& vault) {
  if (!vault.account.secret_key) {
    return fail(CoreError::invalid(
        "unlock with the master password and Secret Key once on this device first"));
  }
  const SecretBytes opened = TRY(open_local_secret_key(*vault.keyset, *vault.account.secret_key));
  // Gives nothing unless the opened value has exactly the 16 bytes of a Secret Key.
  const std::optional<SecretKey> secret_key = to_fixed<SecretKey>(opened);
  if (!secret_key) return fail(CoreError::internal("stored Secret Key length"));
  return *secret_key;
}

}  // namespace tindrell
