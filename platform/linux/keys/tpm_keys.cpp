/*
 * Provides named P-256 signing keys that are made in the TPM and kept as wrapped files. The store
 * creates, finds and removes the files, and hands out key objects that hold just the wrapped data.
 * Each signature then opens its own connection, brings the key into the TPM, signs and lets go of
 * both. TPM statuses travel unchanged through the inner methods and become text at the public
 * ones.
 */
#include "platform/tpm_keys.h"

#include "platform/linux/keys/wrapped_keys.h"
#include "qx-base/guarded.h"

namespace tindrell::platform {
namespace {

/// Exempt from the TPM's lockout, so that wrong PINs for other keys never stop this one.
TPMT_PUBLIC signing_key_template() {
  TPMT_PUBLIC shape{TPM2_ALG_ECC, TPM2_ALG_SHA256,
                    kBoundToTpm | TPMA_OBJECT_SIGN_ENCRYPT | TPMA_OBJECT_NODA};
  // The scheme is fixed here because `Tpm::sign_in` names none. The first null is the cipher,
  // which only a parent key needs.
  shape.parameters.eccDetail = {{TPM2_ALG_NULL},
                                {TPM2_ALG_ECDSA, {.ecdsa = {TPM2_ALG_SHA256}}},
                                TPM2_ECC_NIST_P256,
                                {TPM2_ALG_NULL}};
  return shape;
}

Result<Tpm> open_tpm() {
  return as_step("opening the TPM", Tpm::connect());
}

/// Holds nothing in the TPM between signatures, so a crash or a restart of the TPM costs nothing.
class WrappedTpmKey : public TpmKey {
 public:
  explicit WrappedTpmKey(const WrappedKey& key) : key_(key) {}

  Result<ByteArray<65>> public_key() const override {
    const TPMT_PUBLIC& area = key_.public_area.publicArea;
    const auto x = p256_number(area.unique.ecc.x);
    const auto y = p256_number(area.unique.ecc.y);
    const bool is_p256 =
        area.type == TPM2_ALG_ECC && area.parameters.eccDetail.curveID == TPM2_ECC_NIST_P256;
    if (!is_p256 || !x || !y) return fail("unexpected TPM public key format");
    // An uncompressed point: the marker 0x04, then x and y, 1 + 32 + 32 = 65 bytes. The lengths
    // are fixed, so the conversion cannot come back empty.
    return *to_fixed<ByteArray<65>>(concat({ByteArray<1>{0x04}, *x, *y}));
  }

  Result<ByteArray<64>> sign_digest(const Digest& digest) const override {
    return as_step("signing with the TPM key", sign(digest));
  }

 private:
  TpmResult<ByteArray<64>> sign(const Digest& digest) const {
    // Declared before the slot, so that the key is flushed while the connection is still open.
    Tpm tpm = TRY(Tpm::connect());
    const TpmSlot key = TRY(load(tpm));
    const auto signature = to_fixed<ByteArray<64>>(TRY(tpm.sign(key, digest)));
    if (!signature) return fail(TSS2_ESYS_RC_MALFORMED_RESPONSE);
    return *signature;
  }

  /// Deriving the storage key takes a TPM chip longer than signing, so only the first load does.
  TpmResult<TpmSlot> load(Tpm& tpm) const {
    // Taken after the TPM's turn, which the caller already holds; taking the two in the other
    // order elsewhere could deadlock.
    const auto saved = saved_.lock();
    if (*saved) {
      // A saved form that the TPM no longer accepts, as after a restart, is no error: the full
      // load below replaces it.
      if (TpmResult<TpmSlot> key = tpm.restore(**saved)) return key;
    }
    TpmSlot key = TRY(tpm.load(key_));
    *saved = TRY(tpm.save(key));
    return key;
  }

  WrappedKey key_;
  mutable Guarded<std::optional<TPMS_CONTEXT>> saved_;
};

class WrappedTpmKeyStore : public TpmKeyStore {
 public:
  Result<std::unique_ptr<TpmKey>> create(std::string_view name) override {
    Tpm tpm = TRY(open_tpm());
    const WrappedKey key = TRY(as_step("creating the TPM key", tpm.create(signing_key_template())));
    // Until this succeeds the key exists only in memory. If it fails, nothing is left in the TPM
    // to clean up.
    TRY(as_text(keys_.put(name, key), "finalizing the TPM key failed: "));
    return std::make_unique<WrappedTpmKey>(key);
  }

  Result<std::unique_ptr<TpmKey>> open(std::string_view name) override {
    Tpm tpm = TRY(open_tpm());
    const std::optional<WrappedKey> key = TRY(keys_.find(tpm, name));
    if (!key) return nullptr;
    // A trial load, flushed at the end of the statement, so that a key the TPM refuses fails here
    // and not at the first signature.
    TRY(as_step("opening the TPM key", tpm.load(*key)));
    return std::make_unique<WrappedTpmKey>(*key);
  }

  Result<void> remove(std::string_view name) override {
    // Only the file goes. A key object that is already open has its own copy and can still sign.
    return as_text(keys_.remove(name), "deleting the TPM key failed: ");
  }

 private:
  WrappedKeys keys_{"tpm-keys"};
};

}  // namespace

std::unique_ptr<TpmKeyStore> make_tpm_key_store() {
  return std::make_unique<WrappedTpmKeyStore>();
}

}  // namespace tindrell::platform
