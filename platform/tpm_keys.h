#pragma once

#include <memory>

#include "qx-base/bytes.h"
#include "qx-base/result.h"

namespace tindrell::platform {

/// A P-256 signing key whose private half never leaves the TPM. Safe to use from any thread.
class TpmKey {
 public:
  virtual ~TpmKey() = default;

  /// 0x04 ‖ X ‖ Y.
  virtual Result<ByteArray<65>> public_key() const = 0;
  /// The ECDSA signature r ‖ s of a SHA-256 digest.
  virtual Result<ByteArray<64>> sign_digest(const ByteArray<32>& digest) const = 0;
};

/// The current user's TPM keys, by name. They sign without a prompt, whatever the TPM's lockout.
/// An error names the step that failed and the TPM's status.
class TpmKeyStore {
 public:
  virtual ~TpmKeyStore() = default;

  virtual Result<std::unique_ptr<TpmKey>> create(std::string_view name) = 0;
  /// Null when this TPM has no such key. An unreachable TPM or a damaged key is an error.
  virtual Result<std::unique_ptr<TpmKey>> open(std::string_view name) = 0;
  /// A missing key is no error.
  virtual Result<void> remove(std::string_view name) = 0;
};

/// Does not touch the TPM before its first use.
std::unique_ptr<TpmKeyStore> make_tpm_key_store();

}  // namespace tindrell::platform
