#pragma once

#include "qx-ffi/error.h"

namespace tindrell {

/// This device's P-256 signing key, wherever it is kept. Any thread may call it.
class DeviceSigner {
 public:
  virtual ~DeviceSigner() = default;

  /// UUID text.
  virtual std::string device_id() const = 0;
  /// The 65-byte uncompressed point.
  virtual Bytes public_key() const = 0;
  /// ECDSA over the SHA-256 digest of the message, as r followed by s.
  virtual CoreResult<ByteArray<64>> sign(ByteView message) = 0;
  /// Replaces the key and the device id.
  virtual CoreResult<void> reset() = 0;
};

}  // namespace tindrell
