#include "platform/key_credentials.h"

#include "platform/linux/keys/wrapped_keys.h"

// A credential is an RSA key in the TPM behind a PIN. The TPM counts wrong PINs and locks out,
// which is what makes a short PIN safe; so without a TPM there are no credentials.

namespace tindrell::platform {
namespace {

using Status = KeyCredentialStatus;

/// RSASSA has no randomness, so a signature can serve as key material.
TPMT_PUBLIC credential_template() {
  TPMT_PUBLIC shape{TPM2_ALG_RSA, TPM2_ALG_SHA256, kBoundToTpm | TPMA_OBJECT_SIGN_ENCRYPT};
  shape.parameters.rsaDetail = {
      {TPM2_ALG_NULL}, {TPM2_ALG_RSASSA, {.rsassa = {TPM2_ALG_SHA256}}}, 2048};
  return shape;
}

template <class T>
Result<T, KeyCredentialError> as_refusal(std::string_view step, TpmResult<T> result) {
  return map_error(std::move(result), [step](TSS2_RC status) -> KeyCredentialError {
    if (status == TPM2_RC_LOCKOUT) return Status::SecurityDeviceLocked;
    if ((status & ~TPM2_RC_N_MASK) == TPM2_RC_AUTH_FAIL) return Status::UnknownError;
    return step_failure(step, status);
  });
}

Result<Tpm, KeyCredentialError> open_tpm() {
  return as_refusal("opening the TPM", Tpm::connect());
}

Result<SecretText, KeyCredentialError> ask_pin(PinPrompt& prompt, PinPurpose purpose,
                                               std::stop_token stop) {
  std::optional<SecretText> pin = prompt.ask(purpose, std::move(stop));
  if (!pin) return fail(Status::UserCanceled);
  if (pin->empty()) return fail(Status::UnknownError);
  return *std::move(pin);
}

Result<SecretBytes, KeyCredentialError> sign_with(Tpm& tpm, const WrappedKey& key,
                                                  std::string_view pin, ByteView challenge) {
  if (!TRY(as_refusal("opening the TPM", tpm.owns(key)))) return fail(Status::NotFound);
  const TpmSlot loaded = TRY(as_refusal("opening the TPM key", tpm.load(key)));
  return as_refusal("signing with the TPM key", tpm.sign(loaded, digest_of(challenge), pin));
}

class TpmCredential : public KeyCredential {
 public:
  /// A PIN that the user has only just chosen serves for the first signature.
  TpmCredential(const WrappedKey& key, PinPrompt& prompt, SecretText chosen_pin = {})
      : key_(key), prompt_(prompt), chosen_pin_(std::move(chosen_pin)) {}

  Result<SecretBytes, KeyCredentialError> sign(ByteView challenge, std::stop_token stop) override {
    SecretText pin = std::exchange(chosen_pin_, {});
    if (pin.empty()) pin = TRY(ask_pin(prompt_, PinPurpose::Unlock, std::move(stop)));
    Tpm tpm = TRY(open_tpm());
    return sign_with(tpm, key_, pin, challenge);
  }

 private:
  WrappedKey key_;
  PinPrompt& prompt_;
  SecretText chosen_pin_;
};

class TpmCredentialManager : public KeyCredentialManager {
 public:
  explicit TpmCredentialManager(PinPrompt& prompt) : prompt_(prompt) {}

  bool is_supported() override {
    TpmResult<Tpm> tpm = Tpm::connect();
    return tpm && tpm->is_usable();
  }

  Retrieval create(std::string_view name, std::stop_token stop) override {
    SecretText pin = TRY(ask_pin(prompt_, PinPurpose::Choose, std::move(stop)));
    Tpm tpm = TRY(open_tpm());
    const WrappedKey key =
        TRY(as_refusal("creating the TPM key", tpm.create(credential_template(), pin)));
    // A locked-out TPM still makes keys; one that cannot sign must not replace one that could.
    TRY(sign_with(tpm, key, pin, bytes_of(name)));
    TRY(keys_.put(name, key));
    return std::make_unique<TpmCredential>(key, prompt_, std::move(pin));
  }

  Retrieval open(std::string_view name) override {
    Tpm tpm = TRY(open_tpm());
    const std::optional<WrappedKey> key = TRY(keys_.find(tpm, name));
    if (!key) return fail(Status::NotFound);
    return std::make_unique<TpmCredential>(*key, prompt_);
  }

  void remove(std::string_view name) override { std::ignore = keys_.remove(name); }

 private:
  PinPrompt& prompt_;
  WrappedKeys keys_{"tpm-credentials"};
};

}  // namespace

std::unique_ptr<KeyCredentialManager> make_key_credential_manager(PinPrompt& prompt) {
  return std::make_unique<TpmCredentialManager>(prompt);
}

}  // namespace tindrell::platform
