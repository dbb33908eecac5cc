/*
 * Gives each CryptoError a fixed message.
 */
#include "qx-crypto/error.h"

namespace tindrell {

std::string to_string(CryptoError error) {
  // There is no default case, so compilers can warn about an enumerator without a message. A value
  // outside the enumeration is undefined behaviour.
  switch (error) {
    using enum CryptoError;
    case KdfParamsTooWeak: return "KDF parameters below the allowed minimum";
    case Kdf: return "KDF failure";
    case Decrypt: return "decryption failed (wrong key or tampered data)";
    case Encrypt: return "encryption failed";
    case UnsupportedEnvelope: return "unsupported envelope version or algorithm";
    case Malformed: return "malformed key or data";
    case InvalidSecretKey: return "invalid Secret Key format or checksum";
  }
  std::unreachable();
}

}  // namespace tindrell
