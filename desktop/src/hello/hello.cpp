/*
 * Seals the core's local unlock key under a key derived from a credential's signature, and opens
 * it again to unlock the vault. Turning on creates the credential, signs a salted challenge, and
 * saves the salt with the sealed key in the record. Unlocking repeats the signature from the
 * stored salt, opens the sealed key and hands it to the core. Hello counts as set up only while
 * both the record and the core's local unlock exist, so turning off clears both.
 */
#include "desktop/src/hello/hello.h"

#include <fmt/core.h>

#include "qx-base/base64.h"
#include "qx-base/random.h"
#include "qx-base/text.h"
#include "qx-crypto/hash.h"

namespace tindrell::desktop {
namespace {

constexpr size_t kSaltSize = 32;
constexpr size_t kFolderTagSize = 4;

/// One credential for each account and data folder.
std::string hello_credential_name(const Uuid& account_id, const std::filesystem::path& data_dir) {
  // Four bytes of the hash give eight hex digits, which keep two data folders of the same account
  // apart. The name is computed when turning on; later steps read it from the record, so they
  // still find the credential if the folder has moved.
  const ByteArray<32> digest = sha256(bytes_of(repair_utf8(data_dir.string())));
  return fmt::format("Tindrell {} {}", to_string(account_id),
                     encode_hex(ByteView(digest).first(kFolderTagSize)));
}

/// Has the credential sign the challenge of this salt, which may prompt the user.
Result<Secret<32>, HelloError> derive_luk_wrap_key(platform::KeyCredential& credential,
                                                   ByteView salt, const std::stop_token& stop) {
  const Bytes challenge = concat({bytes_of("tindrell/v1/windows-hello/challenge"), salt});
  // The signature is the key material, so the same credential has to give the same signature for
  // the same salt. Otherwise the wrap key differs at unlock and the sealed key does not open.
  const SecretBytes signature = TRY(credential.sign(challenge, stop));
  return hkdf_sha256(salt, signature, bytes_of("tindrell/v1/windows-hello/luk-wrap"));
}

// Binds the sealed key to the account: a record moved to another account fails to open even with
// the right wrap key.
Bytes luk_aad(const Uuid& account_id) {
  return concat({bytes_of("tindrell/v1/windows-hello/luk"), bytes_of(to_string(account_id))});
}

/// Seals the local unlock key into `record` and saves that.
Result<void> store_luk(const std::filesystem::path& data_dir, HelloRecord record,
                       const Secret<32>& luk, const Secret<32>& wrap_key, const Uuid& account_id) {
  const CryptoResult<Envelope> sealed = seal_xc20p({.key = wrap_key}, luk, luk_aad(account_id));
  if (!sealed) return fail("Couldn't seal the unlock key.");
  record.nonce = encode_base64(Base64::Standard, sealed->n);
  record.ct = encode_base64(Base64::Standard, sealed->ct);
  return save_hello_record(data_dir, record);
}

}  // namespace

Hello::Hello(std::filesystem::path data_dir, Core& core, const Clock& clock,
             std::unique_ptr<platform::KeyCredentialManager> credentials)
    : data_dir_(std::move(data_dir)),
      core_(core),
      clock_(clock),
      credentials_(std::move(credentials)) {}

HelloStatus Hello::status() const {
  const std::optional<HelloRecord> record = load_hello_record(data_dir_);
  const bool enabled = record && has_local_unlock();
  // After 14 days without the password, Hello is still enabled but no longer offered. `available`
  // is the last answer of `check_availability`, and false until that has run.
  return {.available = available_,
          .enabled = enabled,
          .offered = enabled && record->password_is_fresh(clock_.unix_now())};
}

Result<void, HelloError> Hello::turn_on(const std::stop_token& stop) {
  if (core_.is_locked()) return fail(CoreError(CoreError::Locked));
  const Uuid account_id = TRY(core_.account_id());
  if (!credentials_->is_supported()) return fail(HelloError::NotAvailable);

  const std::string name = hello_credential_name(account_id, data_dir_);
  const auto salt = random_bytes<kSaltSize>();
  const auto credential = TRY(credentials_->create(name, stop));
  const Secret<32> wrap_key = TRY(derive_luk_wrap_key(*credential, salt, stop));
  // Comes after the steps that may prompt, so a user who cancels leaves the core's local unlock as
  // it was.
  const Secret<32> luk = TRY(core_.enable_local_unlock());

  const HelloRecord record{.credential = name,
                           .salt = encode_base64(Base64::Standard, salt),
                           .password_at = clock_.unix_now()};
  // Without a saved record the new key could not be found again, so both the local unlock and the
  // credential are taken back. The error reported is that of the save, not of the cleanup.
  if (const auto stored = store_luk(data_dir_, record, luk, wrap_key, account_id); !stored) {
    std::ignore = core_.disable_local_unlock();
    credentials_->remove(name);
    return fail(stored.error());
  }
  return {};
}

Result<void, HelloError> Hello::turn_off() {
  // The record goes after the credential because it holds the credential's name.
  if (const auto record = load_hello_record(data_dir_)) credentials_->remove(record->credential);
  remove_hello_record(data_dir_);
  // Runs even when there was no record, so a local unlock left on by itself is cleared too.
  if (has_local_unlock()) TRY(core_.disable_local_unlock());
  return {};
}

Result<void, HelloError> Hello::unlock(const std::stop_token& stop) {
  const std::optional<HelloRecord> record = load_hello_record(data_dir_);
  if (!record) return fail(HelloError::NotAvailable);
  Result<void, HelloError> outcome = unlock_with(*record, stop);
  // The result of turning off is dropped so that the caller still gets Reset, the reason that the
  // user needs to see. Other failures, such as a cancelled prompt, keep the setup.
  if (!outcome && outcome.error().kind == HelloError::Reset) std::ignore = turn_off();
  return outcome;
}

Result<void, HelloError> Hello::unlock_with(const HelloRecord& record,
                                            const std::stop_token& stop) {
  // The checks down to `is_supported` come before the credential is used, so a hopeless or overdue
  // attempt does not prompt the user.
  if (!has_local_unlock()) return fail(HelloError::Reset);
  // Not a Reset: the record is kept, and `note_password_unlock` makes it usable again after the
  // next unlock with the password.
  if (!record.password_is_fresh(clock_.unix_now())) {
    return fail(std::string("Tindrell needs your master password this time."));
  }
  const Uuid account_id = TRY(core_.account_id());
  const auto salt = decode_base64(Base64::Standard, record.salt);
  const auto nonce = decode_base64(Base64::Standard, record.nonce);
  const auto ct = decode_base64(Base64::Standard, record.ct);
  // Damaged base64 does not mend itself, so this ends in Reset.
  if (!salt || !nonce || !ct) return fail(HelloError::Reset);
  if (!credentials_->is_supported()) return fail(HelloError::NotAvailable);

  // A credential that has disappeared arrives here as NotFound, which the conversion to
  // `HelloError` turns into Reset.
  const auto credential = TRY(credentials_->open(record.credential));
  const Secret<32> wrap_key = TRY(derive_luk_wrap_key(*credential, *salt, stop));
  // Fails if the signature, the account or the sealed bytes differ from those at sealing.
  const auto luk = open_xc20p(wrap_key, {.n = *nonce, .ct = *ct}, luk_aad(account_id));
  if (!luk) return fail(HelloError::Reset);

  const CoreResult<void> unlocked = core_.unlock_with_local_key(*luk);
  if (unlocked) return {};
  // The core no longer accepts this key, so trying again cannot help. Its other errors may pass
  // and leave Hello on.
  if (unlocked.error().kind == CoreError::BadCredentials) return fail(HelloError::Reset);
  return fail(unlocked.error());
}

bool Hello::has_local_unlock() const {
  const auto state = core_.lock_state();
  return state->account && state->account->local_unlock;
}

}  // namespace tindrell::desktop
