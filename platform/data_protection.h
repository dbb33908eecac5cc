#pragma once

#include <memory>

#include "qx-base/result.h"
#include "qx-base/secret.h"

namespace tindrell::platform {

/// Seals small secrets so that only the current user of this computer can open them again.
/// The sealing key comes from the user's keyring or, where there is none, from a file of the
/// user's own outside every data folder, so that a copy of the data folder opens nothing.
/// Never prompts and never hangs: a locked or silent keyring is an error within seconds.
/// Safe to call from any thread.
class DataProtection {
 public:
  virtual ~DataProtection() = default;

  /// The blob opens only with the same `entropy`, which may be empty. It is never valid UTF-8 and
  /// always longer than 32 bytes, so it cannot be mistaken for a text or a bare key.
  /// `replaced` is what the blob is to take the place of, or empty. What a keyring sealed is sealed
  /// by a keyring again: while the keyring is not running this fails, and nothing of the secret
  /// goes to a file that would then keep it once the keyring is back.
  virtual Result<Bytes> protect(ByteView secret, ByteView entropy, ByteView replaced) = 0;

  /// A failure need not be final: the blob may open once the keyring is unlocked, so keep it.
  virtual Result<SecretBytes> unprotect(ByteView blob, ByteView entropy) = 0;
};

/// Touches neither the keyring nor the disk before its first use.
std::unique_ptr<DataProtection> make_data_protection();

}  // namespace tindrell::platform
