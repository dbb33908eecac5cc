#pragma once

#include "qx-base/result.h"

namespace tindrell {

/// Deliberately vague: why something did not open is never told more precisely than this.
enum class CryptoError {
  KdfParamsTooWeak,
  Kdf,
  Decrypt,
  Encrypt,
  UnsupportedEnvelope,
  Malformed,
  InvalidSecretKey,
};

std::string to_string(CryptoError error);

template <class T>
using CryptoResult = Result<T, CryptoError>;

}  // namespace tindrell
