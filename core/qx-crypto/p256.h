#pragma once

#include "qx-base/secret.h"

namespace tindrell {

/// An uncompressed SEC1 point: 0x04 ‖ X ‖ Y.
using P256PublicKey = ByteArray<65>;
/// r ‖ s, each as 32 big-endian bytes.
using P256Signature = ByteArray<64>;

/// An ECDSA key on the curve P-256. Always holds a valid scalar.
class P256Key {
 public:
  static P256Key generate();
  /// None unless the big-endian `scalar` is at least 1 and below the order of the group.
  static std::optional<P256Key> from_scalar(const Secret<32>& scalar);

  const Secret<32>& scalar() const { return scalar_; }
  P256PublicKey public_key() const;
  /// Hashes `message` with SHA-256 and signs it with the deterministic nonce of RFC 6979.
  P256Signature sign(ByteView message) const;

 private:
  explicit P256Key(const Secret<32>& scalar) : scalar_(scalar) {}

  Secret<32> scalar_;
};

}  // namespace tindrell
