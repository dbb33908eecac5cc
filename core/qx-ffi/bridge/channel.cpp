/*
 * Derives the keys of pairings and sessions and seals messages under them. agree_pairing turns an
 * X25519 secret into a pairing key and the words to compare; Session::derive turns that key and
 * two nonces into a session key, which seal_message and open_message use with one counter each.
 * Each purpose has its own label, and the browser must use the same labels and the same order of
 * inputs, or the two sides get different keys.
 */
#include "qx-ffi/bridge/channel.h"

#include "qx-base/random.h"
#include "qx-crypto/aes_gcm.h"
#include "qx-crypto/curve25519.h"
#include "qx-crypto/hash.h"
#include "qx-ffi/bridge/fingerprint_words.h"

namespace tindrell {
namespace {

constexpr std::string_view kPairSalt = "tindrell/v1/pair";
constexpr std::string_view kPairKeyInfo = "tindrell/v1/pair/key";
constexpr std::string_view kFingerprintInfo = "tindrell/v1/pair/fingerprint";
constexpr std::string_view kProofData = "tindrell/v1/pair/confirm";
constexpr std::string_view kSessionInfo = "tindrell/v1/session";
constexpr std::string_view kMessageData = "tindrell/v1/msg";

constexpr size_t kFingerprintSize = 6;

/// Keeps the nonces of the two sides apart, so that no message can be sent back to its sender.
enum class Direction : uint8_t { FromBrowser = 1, ToBrowser = 2, Proof = 3 };

// The direction fills the first byte and the counter the last eight, big-endian, with zeros
// between. Message 1 to the browser starts with 02 and ends with 01.
AesGcmNonce nonce(Direction direction, uint64_t counter) {
  AesGcmNonce bytes{static_cast<uint8_t>(direction)};
  std::ranges::copy(big_endian(counter), bytes.end() - sizeof counter);
  return bytes;
}

}  // namespace

std::optional<PairingAgreement> agree_pairing(const ByteArray<32>& browser_public_key) {
  const auto host = X25519KeyPair::from_secret(random_secret<32>());
  const std::optional<Secret<32>> shared = x25519(host.secret_key, browser_public_key);
  if (!shared) return std::nullopt;

  // Mixes in both public keys, the browser's first, so replacing either one on the way changes the
  // key and the words.
  const auto salt = sha256(concat({bytes_of(kPairSalt), browser_public_key, host.public_key}));
  PairingAgreement agreed{host.public_key, hkdf_sha256(salt, *shared, bytes_of(kPairKeyInfo))};
  const auto fingerprint = hkdf_sha256<kFingerprintSize>(salt, *shared, bytes_of(kFingerprintInfo));
  // The table has 256 words, so every byte is a valid index: 0 gives "acorn", 255 gives "zipper".
  for (const uint8_t byte : fingerprint) agreed.words.emplace_back(kFingerprintWords[byte]);
  return agreed;
}

bool check_pairing_proof(const PairingKey& key, std::string_view pairing_id, ByteView proof) {
  const auto proven = aes_gcm_open(key, nonce(Direction::Proof, 0), bytes_of(kProofData), proof);
  // Opening alone is not enough: the sealed text must be the id of this very pairing.
  return proven && text_of(*proven) == pairing_id;
}

Session Session::derive(const PairingKey& key, const SessionNonce& browser_nonce,
                        const SessionNonce& host_nonce) {
  return Session(hkdf_sha256(concat({browser_nonce, host_nonce}), key, bytes_of(kSessionInfo)));
}

SealedMessage Session::seal_message(std::string_view plaintext) {
  const uint64_t counter = sent_++;
  return {counter, aes_gcm_seal(key_, nonce(Direction::ToBrowser, counter), bytes_of(kMessageData),
                                bytes_of(plaintext))};
}

std::optional<SecretBytes> Session::open_message(const SealedMessage& message) {
  // After messages 0 and 1 only 2 is accepted, so repeated, skipped and reordered messages are
  // refused before any decryption.
  if (message.counter != received_) return std::nullopt;
  std::optional<SecretBytes> plaintext = aes_gcm_open(
      key_, nonce(Direction::FromBrowser, received_), bytes_of(kMessageData), message.data);
  if (plaintext) ++received_;
  return plaintext;
}

}  // namespace tindrell
