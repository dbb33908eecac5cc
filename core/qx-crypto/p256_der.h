#pragma once

#include "qx-crypto/p256.h"

// The DER forms of P-256 keys and signatures.

namespace tindrell {

/// A PKCS#8 PrivateKeyInfo (RFC 5208) around an ECPrivateKey (RFC 5915) with its public key.
SecretBytes encode_pkcs8(const P256Key& key);

/// None for anything but exactly one valid P-256 private key.
std::optional<P256Key> decode_pkcs8(ByteView der);

/// A SubjectPublicKeyInfo (RFC 5480).
Bytes encode_spki(const P256PublicKey& key);

/// An ECDSA-Sig-Value (RFC 5480).
Bytes encode_der_signature(const P256Signature& signature);

}  // namespace tindrell
