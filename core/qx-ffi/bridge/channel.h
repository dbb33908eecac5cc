#pragma once

#include "qx-base/secret.h"

// The cryptography between the browser extension and this program: X25519 once to pair, then
// AES-256-GCM under a fresh key for every session.

namespace tindrell {

using PairingKey = Secret<32>;
using SessionNonce = ByteArray<16>;

struct PairingAgreement {
  ByteArray<32> host_public_key;
  PairingKey key;
  /// The browser shows the same six words unless someone sits between the two.
  std::vector<std::string> words;
};

/// Draws a key pair for this one agreement. None when the browser's key is of low order.
std::optional<PairingAgreement> agree_pairing(const ByteArray<32>& browser_public_key);

/// Whether `proof` shows that its sender holds the key of this pairing.
bool check_pairing_proof(const PairingKey& key, std::string_view pairing_id, ByteView proof);

struct SealedMessage {
  uint64_t counter;
  Bytes data;
};

/// This program's end of a session. Each direction counts its messages from 0.
class Session {
 public:
  static Session derive(const PairingKey& key, const SessionNonce& browser_nonce,
                        const SessionNonce& host_nonce);

  // A copy would seal under nonces that the original uses too.
  Session(Session&&) = default;
  Session& operator=(Session&&) = default;

  SealedMessage seal_message(std::string_view plaintext);
  /// None unless the message is authentic and the very next one.
  std::optional<SecretBytes> open_message(const SealedMessage& message);

 private:
  explicit Session(const Secret<32>& key) : key_(key) {}

  Secret<32> key_;
  uint64_t sent_ = 0;
  uint64_t received_ = 0;
};

}  // namespace tindrell
