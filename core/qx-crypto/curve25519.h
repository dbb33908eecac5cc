#pragma once

#include "qx-base/secret.h"

namespace tindrell {

/// An X25519 or Ed25519 public key.
using PublicKey = ByteArray<32>;

struct X25519KeyPair {
  Secret<32> secret_key;
  PublicKey public_key{};

  static X25519KeyPair from_secret(const Secret<32>& secret_key);
};

/// The shared secret; none when `their_key` has a low order and would make it all zero.
std::optional<Secret<32>> x25519(const Secret<32>& our_key, const PublicKey& their_key);

struct Ed25519KeyPair {
  Secret<32> seed;
  PublicKey public_key{};

  static Ed25519KeyPair from_seed(const Secret<32>& seed);
};

ByteArray<64> ed25519_sign(const Ed25519KeyPair& key, ByteView message);
bool ed25519_verify(const PublicKey& key, ByteView message, const ByteArray<64>& signature);

}  // namespace tindrell
