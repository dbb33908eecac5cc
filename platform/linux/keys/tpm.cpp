/*
 * Makes, loads and signs with keys that are kept outside the TPM, wrapped under a storage key.
 * `connect` takes a process-wide lock, then opens the transport and the library context on it.
 * Creating, loading and checking ownership go through `storage_key`, which derives the parent on
 * first use and keeps it loaded for the life of the `Tpm`. PINs pass through `Password`, and
 * creating a key or signing with a PIN runs in an encrypted session salted with the storage key.
 */
#include "platform/linux/keys/tpm.h"

#include <sodium.h>
#include <tss2/tss2_sys.h>

#include <cstdlib>

#include "platform/environment.h"

namespace tindrell::platform {
namespace {

// The library allocates its answers and the caller must free them. Methods copy the value out of a
// temporary `Output`, which frees the original at the end of the statement.
template <class T>
using Output = Handle<T, Esys_Free>;

constexpr const char* kResourceManager = "device:/dev/tpmrm0";
// Used both in the storage key's template and for session encryption, so a change made for
// sessions would also change the storage key.
constexpr TPMT_SYM_DEF_OBJECT kAes128 = {TPM2_ALG_AES, {.aes = 128}, {.aes = TPM2_ALG_CFB}};
constexpr TPML_PCR_SELECTION kNoPcrs{};

/// Set before `main`, while no other thread reads the environment. The library's log would fill
/// standard error on every computer without a TPM, and at higher levels it prints secrets.
// NOLINTNEXTLINE(concurrency-mt-unsafe): see above.
[[maybe_unused]] const int kLogSilenced = setenv("TSS2_LOG", "all+none", 1);

/// The usual P-256 storage root key. The TPM derives the same one each time, so nothing is kept in
/// its scarce persistent memory. Changing this template would orphan every key made under it.
TPM2B_PUBLIC storage_key_template() {
  // Restricted and decrypting together make this a parent for other keys, and a parent must name
  // the cipher that wraps its children.
  TPMT_PUBLIC shape{TPM2_ALG_ECC, TPM2_ALG_SHA256,
                    kBoundToTpm | TPMA_OBJECT_NODA | TPMA_OBJECT_RESTRICTED | TPMA_OBJECT_DECRYPT};
  shape.parameters.eccDetail = {kAes128, {TPM2_ALG_NULL}, TPM2_ECC_NIST_P256, {TPM2_ALG_NULL}};
  return {0, shape};
}

/// A key's password is at most as long as its digests, so a PIN of any length is hashed.
class Password {
 public:
  // An empty PIN leaves the size at 0, which is the empty password; "1234" gives 32 bytes, the
  // length of the SHA-256 digests that the keys here use.
  explicit Password(std::string_view pin) {
    if (pin.empty()) return;
    sensitive_.sensitive.userAuth.size = crypto_hash_sha256_BYTES;
    crypto_hash_sha256(sensitive_.sensitive.userAuth.buffer, bytes_of(pin).data(), pin.size());
  }
  ~Password() { wipe(&sensitive_, sizeof sensitive_); }

  // Both pointers last only as long as the `Password`. Callers pass temporaries, which live until
  // the library call has returned.
  const TPM2B_SENSITIVE_CREATE* for_creating() const { return &sensitive_; }
  const TPM2B_AUTH* for_using() const { return &sensitive_.sensitive.userAuth; }

 private:
  TPM2B_SENSITIVE_CREATE sensitive_{};
};

TpmResult<SecretBytes> signature_bytes(const TPMT_SIGNATURE& made) {
  if (made.sigAlg == TPM2_ALG_RSASSA) {
    const TPM2B_PUBLIC_KEY_RSA& signature = made.signature.rsassa.sig;
    return SecretBytes(signature.buffer, signature.buffer + signature.size);
  }
  const auto r = p256_number(made.signature.ecdsa.signatureR);
  const auto s = p256_number(made.signature.ecdsa.signatureS);
  if (made.sigAlg != TPM2_ALG_ECDSA || !r || !s) return fail(TSS2_ESYS_RC_MALFORMED_RESPONSE);
  // Both halves are padded to 32 bytes, so the result is always 64: an `r` of 31 bytes gains one
  // leading zero.
  return concat<SecretBytes>({*r, *s});
}

/// The library frees its copy of the TPM's last answer as it is.
void wipe_last_answer(ESYS_CONTEXT* context) {
  TSS2_SYS_CONTEXT* system = nullptr;
  const uint8_t* answer = nullptr;
  size_t size = 0;
  if (check(Esys_GetSysContext(context, &system)) &&
      check(Tss2_Sys_GetRpBuffer(system, &size, &answer))) {
    // The pointer leads into the context's own buffer, so it is wiped in place and not freed. This
    // has to happen before another command reuses the buffer.
    wipe(const_cast<uint8_t*>(answer), size);
  }
}

}  // namespace

TpmResult<Tpm> Tpm::connect() {
  static std::mutex turns;
  Tpm tpm;
  // Taken before the device is opened and, as the first member, released after the context and
  // transport are closed. The mutex is not recursive, so a thread that holds a `Tpm` must not
  // connect again.
  tpm.turn_ = std::unique_lock(turns);

  // Given no name, the library would try every transport it knows, a TCP port among them.
  std::string name = environment_variable("TINDRELL_TPM").value_or("");
  // A variable that is set but empty counts as not set.
  if (name.empty()) name = kResourceManager;
  TSS2_TCTI_CONTEXT* transport = nullptr;
  TRY(check(Tss2_TctiLdr_Initialize(name.c_str(), &transport)));
  // Owned at once, so that the transport is closed if the next step fails.
  tpm.transport_.reset(transport);

  ESYS_CONTEXT* context = nullptr;
  TRY(check(Esys_Initialize(&context, transport, nullptr)));
  tpm.context_.reset(context);
  return tpm;
}

TpmResult<WrappedKey> Tpm::create(const TPMT_PUBLIC& shape, std::string_view pin) {
  const ESYS_TR parent = TRY(storage_key());
  const TPM2B_NAME parent_name = TRY(storage_key_name());
  const TpmSlot session = TRY(start_private_session());
  const TPM2B_PUBLIC wanted{0, shape};
  TPM2B_PRIVATE* private_area = nullptr;
  TPM2B_PUBLIC* public_area = nullptr;
  // The session authorises use of the parent, whose password is empty, and encrypts the first
  // parameter, which carries the PIN's hash. The new key is not loaded; only its wrapped form
  // comes back.
  TRY(check(Esys_Create(context_.get(), parent, session.handle(), ESYS_TR_NONE, ESYS_TR_NONE,
                        Password(pin).for_creating(), &wanted, nullptr, &kNoPcrs, &private_area,
                        &public_area, nullptr, nullptr, nullptr)));
  return WrappedKey{parent_name, *Output<TPM2B_PUBLIC>(public_area),
                    *Output<TPM2B_PRIVATE>(private_area)};
}

TpmResult<bool> Tpm::owns(const WrappedKey& key) {
  const TPM2B_NAME ours = TRY(storage_key_name());
  // The name is a hash over the storage key's public area, so equal names mean the same parent.
  // The key itself need not be loaded.
  return std::ranges::equal(ByteView(ours.name, ours.size),
                            ByteView(key.parent.name, key.parent.size));
}

TpmResult<TpmSlot> Tpm::load(const WrappedKey& key) {
  const ESYS_TR parent = TRY(storage_key());
  ESYS_TR handle = ESYS_TR_NONE;
  // A plain password session is enough: the parent's password is empty and the private area is
  // already encrypted.
  TRY(check(Esys_Load(context_.get(), parent, ESYS_TR_PASSWORD, ESYS_TR_NONE, ESYS_TR_NONE,
                      &key.private_area, &key.public_area, &handle)));
  return TpmSlot(context_.get(), handle);
}

TpmResult<TPMS_CONTEXT> Tpm::save(const TpmSlot& key) {
  TPMS_CONTEXT* saved = nullptr;
  // Saving copies the key's state out and leaves the key loaded, so the caller's slot stays valid.
  TRY(check(Esys_ContextSave(context_.get(), key.handle(), &saved)));
  return *Output<TPMS_CONTEXT>(saved);
}

TpmResult<TpmSlot> Tpm::restore(const TPMS_CONTEXT& saved) {
  ESYS_TR handle = ESYS_TR_NONE;
  TRY(check(Esys_ContextLoad(context_.get(), &saved, &handle)));
  return TpmSlot(context_.get(), handle);
}

TpmResult<SecretBytes> Tpm::sign(const TpmSlot& key, const Digest& digest, std::string_view pin) {
  // With no PIN there is nothing to hide, and this path never needs the storage key, whose
  // derivation is slow.
  if (pin.empty()) return sign_in(ESYS_TR_PASSWORD, key, digest);

  const TpmSlot session = TRY(start_private_session());
  TRY(check(Esys_TR_SetAuth(context_.get(), key.handle(), Password(pin).for_using())));
  // Kept without `TRY`, because the password must be reset below even when signing fails.
  TpmResult<SecretBytes> signature = sign_in(session.handle(), key, digest);
  // Puts the empty password back, so that the PIN's hash does not stay with the library's handle.
  Esys_TR_SetAuth(context_.get(), key.handle(), Password({}).for_using());
  return signature;
}

TpmResult<SecretBytes> Tpm::sign_in(ESYS_TR session, const TpmSlot& key, const Digest& digest) {
  TPM2B_DIGEST input{sizeof digest};
  std::ranges::copy(digest, input.buffer);
  // A null scheme means the one fixed in the key's template. The null ticket says that the digest
  // was made outside the TPM, which is accepted only for keys that are not restricted.
  const TPMT_SIG_SCHEME scheme_of_key{TPM2_ALG_NULL};
  const TPMT_TK_HASHCHECK no_ticket{TPM2_ST_HASHCHECK, TPM2_RH_NULL};
  TPMT_SIGNATURE* made = nullptr;
  TRY(check(Esys_Sign(context_.get(), key.handle(), session, ESYS_TR_NONE, ESYS_TR_NONE, &input,
                      &scheme_of_key, &no_ticket, &made)));
  const Output<TPMT_SIGNATURE> owner(made);

  // Also kept without `TRY`, so that both wipes run for a malformed signature. `owner` frees the
  // memory only after it is wiped.
  TpmResult<SecretBytes> signature = signature_bytes(*made);
  wipe(made, sizeof *made);
  wipe_last_answer(context_.get());
  return signature;
}

TpmResult<ESYS_TR> Tpm::storage_key() {
  // `create` gets here three times, directly, for the name and for the session, but derives the
  // key once. After a failure nothing is stored, and the next call tries again.
  if (!storage_key_) {
    const TPM2B_PUBLIC shape = storage_key_template();
    ESYS_TR handle = ESYS_TR_NONE;
    TRY(check(Esys_CreatePrimary(context_.get(), ESYS_TR_RH_OWNER, ESYS_TR_PASSWORD, ESYS_TR_NONE,
                                 ESYS_TR_NONE, Password({}).for_creating(), &shape, nullptr,
                                 &kNoPcrs, &handle, nullptr, nullptr, nullptr, nullptr)));
    storage_key_.emplace(context_.get(), handle);
  }
  return storage_key_->handle();
}

TpmResult<TPM2B_NAME> Tpm::storage_key_name() {
  const ESYS_TR key = TRY(storage_key());
  TPM2B_NAME* name = nullptr;
  TRY(check(Esys_TR_GetName(context_.get(), key, &name)));
  return *Output<TPM2B_NAME>(name);
}

/// Salted and encrypting, so that listening on the TPM's wires gives nothing to guess a PIN from.
TpmResult<TpmSlot> Tpm::start_private_session() {
  const ESYS_TR salt_key = TRY(storage_key());
  const TPMT_SYM_DEF cipher{kAes128.algorithm, kAes128.keyBits, kAes128.mode};
  ESYS_TR handle = ESYS_TR_NONE;
  TRY(check(Esys_StartAuthSession(context_.get(), salt_key, ESYS_TR_NONE, ESYS_TR_NONE,
                                  ESYS_TR_NONE, ESYS_TR_NONE, nullptr, TPM2_SE_HMAC, &cipher,
                                  TPM2_ALG_SHA256, &handle)));
  // Owned before the attributes are set, so a failure there still flushes the session.
  TpmSlot session(context_.get(), handle);
  // Without the continue flag the TPM would end the session after one command, leaving the slot
  // nothing to flush. Decrypt is meant from the TPM's side: the first parameter of each command is
  // sent encrypted.
  constexpr TPMA_SESSION kAttributes = TPMA_SESSION_CONTINUESESSION | TPMA_SESSION_DECRYPT;
  TRY(check(Esys_TRSess_SetAttributes(context_.get(), handle, kAttributes, kAttributes)));
  return session;
}

}  // namespace tindrell::platform
