#pragma once

#include "qx-crypto/curve25519.h"
#include "qx-crypto/envelope.h"
#include "qx-crypto/error.h"

// Single-shot HPKE (RFC 9180) with DHKEM(X25519, HKDF-SHA256), HKDF-SHA256 and ChaCha20-Poly1305.

namespace tindrell {

/// What the authenticated pre-shared-key mode adds to the base mode. The `Sender` is a key pair
/// when sealing and a public key when opening.
template <class Sender>
struct HpkeAuthPsk {
  Sender sender;
  ByteView psk;
  ByteView psk_id;
};

/// None is the base mode.
template <class Sender>
using HpkeMode = std::optional<HpkeAuthPsk<Sender>>;
inline constexpr std::nullopt_t kHpkeBase = std::nullopt;

X25519KeyPair derive_kem_keypair(ByteView key_material);
X25519KeyPair generate_kem_keypair();

/// The envelope's `kid` is nil.
CryptoResult<Envelope> hpke_seal(const HpkeMode<X25519KeyPair>& mode, const PublicKey& recipient,
                                 ByteView info, ByteView plaintext, ByteView aad);

CryptoResult<SecretBytes> hpke_open(const HpkeMode<ByteView>& mode, const X25519KeyPair& recipient,
                                    ByteView info, const Envelope& envelope, ByteView aad);

}  // namespace tindrell
