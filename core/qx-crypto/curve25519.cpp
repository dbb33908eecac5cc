/*
 * Derives X25519 and Ed25519 key pairs, agrees on shared secrets, and signs and verifies through
 * libsodium. A pair keeps the 32-byte secret it was made from; the 64-byte signing key that
 * libsodium wants is rebuilt from the seed when needed.
 */
#include "qx-crypto/curve25519.h"

#include <sodium.h>

#include "qx-base/random.h"

namespace tindrell {
namespace {

/// libsodium's form of the signing key, with the public half derived afresh from the seed.
Secret<64> expanded_key(const Secret<32>& seed, PublicKey& public_key) {
  Secret<64> key;
  crypto_sign_seed_keypair(public_key.data(), key.data(), seed.data());
  return key;
}

}  // namespace

X25519KeyPair X25519KeyPair::from_secret(const Secret<32>& secret_key) {
  init_sodium();
  X25519KeyPair pair{secret_key};
  // libsodium clamps a copy of the scalar, so the pair keeps the secret exactly as given.
  crypto_scalarmult_base(pair.public_key.data(), secret_key.data());
  return pair;
}

std::optional<Secret<32>> x25519(const Secret<32>& our_key, const PublicKey& their_key) {
  init_sodium();
  Secret<32> shared;
  if (crypto_scalarmult(shared.data(), our_key.data(), their_key.data()) != 0) return std::nullopt;
  return shared;
}

Ed25519KeyPair Ed25519KeyPair::from_seed(const Secret<32>& seed) {
  init_sodium();
  Ed25519KeyPair pair{seed};
  expanded_key(seed, pair.public_key);
  return pair;
}

ByteArray<64> ed25519_sign(const Ed25519KeyPair& key, ByteView message) {
  PublicKey public_key{};
  ByteArray<64> signature{};
  // The public key stored in the pair is not read. Signing with a public half that does not belong
  // to the seed can expose the signing key.
  crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(),
                       expanded_key(key.seed, public_key).data());
  return signature;
}

bool ed25519_verify(const PublicKey& key, ByteView message, const ByteArray<64>& signature) {
  init_sodium();
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                     key.data()) == 0;
}

}  // namespace tindrell
