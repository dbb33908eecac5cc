/*
 * Seals bytes into envelopes with XChaCha20-Poly1305, opens them, and builds the associated data
 * for both. The nonce travels in the envelope and the tag at the end of the ciphertext. The opener
 * supplies the associated data itself, so it has to name the same purpose and ids as the sealer,
 * or the tag does not match.
 */
#include "qx-crypto/symmetric.h"

#include <sodium.h>

#include "qx-base/random.h"

namespace tindrell {
namespace {

constexpr size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
/// From here on the cipher's 32-bit block counter would wrap.
constexpr uint64_t kPlaintextLimit = (uint64_t{1} << 38) - 64;

// Indexed by `AadPurpose`, so the order must follow the enum. Changing a string would keep
// existing envelopes from opening.
constexpr std::array<std::string_view, 5> kPurposes{"keyset", "vault-key", "vault-meta", "item-key",
                                                    "item"};
constexpr std::string_view kAadPrefix = "tindrell/v1/";
// The longest case fills the room exactly: 12 for the prefix, 10 for "vault-key"'s longer
// neighbour "vault-meta", and 3 × 17 for the ids with their separators make 73.
static_assert(std::ranges::all_of(kPurposes, [](std::string_view purpose) {
  return kAadPrefix.size() + purpose.size() + 3 * (1 + sizeof(Uuid::bytes)) <= AadRoom().size();
}));

}  // namespace

SymmetricKey SymmetricKey::random() {
  return {Uuid::random(), random_secret<32>()};
}

ByteView write_envelope_aad(AadRoom& room, AadPurpose purpose, const Uuid& account_id,
                            const Uuid& vault_id, const Uuid& item_id) {
  // An id that does not apply is nil but still takes its 16 bytes, so "item" always gives 12 + 4 +
  // 51 = 67 bytes.
  constexpr ByteArray<1> kZero{};
  auto out = room.begin();
  for (const ByteView part :
       {bytes_of(kAadPrefix), bytes_of(kPurposes[std::to_underlying(purpose)]), ByteView(kZero),
        ByteView(account_id.bytes), ByteView(kZero), ByteView(vault_id.bytes), ByteView(kZero),
        ByteView(item_id.bytes)}) {
    out = std::copy(part.begin(), part.end(), out);
  }
  return {room.begin(), out};
}

Bytes envelope_aad(AadPurpose purpose, const Uuid& account_id, const Uuid& vault_id,
                   const Uuid& item_id) {
  AadRoom room;
  return to_bytes(write_envelope_aad(room, purpose, account_id, vault_id, item_id));
}

CryptoResult<Envelope> seal_xc20p(const SymmetricKey& key, ByteView plaintext, ByteView aad) {
  if (plaintext.size() >= kPlaintextLimit) return fail(CryptoError::Encrypt);
  Envelope sealed{.alg = EnvelopeAlg::Xc20p,
                  .kid = key.kid,
                  .n = to_bytes(random_bytes<kNonceSize>()),
                  .ct = Bytes(plaintext.size() + kTagSize)};
  crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.ct.data(), nullptr, plaintext.data(),
                                             plaintext.size(), aad.data(), aad.size(), nullptr,
                                             sealed.n.data(), key.key.data());
  return sealed;
}

CryptoResult<SecretBytes> open_xc20p(const Secret<32>& key, const Envelope& envelope,
                                     ByteView aad) {
  // The cipher reads a nonce of fixed size through a bare pointer, so the length has to be checked
  // beforehand.
  if (envelope.v != Envelope::kVersion || envelope.alg != EnvelopeAlg::Xc20p ||
      envelope.n.size() != kNonceSize) {
    return fail(CryptoError::UnsupportedEnvelope);
  }
  const Bytes& ct = envelope.ct;
  // The first test keeps the subtraction from wrapping around. A ciphertext of just the tag is
  // valid and opens to nothing.
  if (ct.size() < kTagSize || ct.size() - kTagSize >= kPlaintextLimit) {
    return fail(CryptoError::Decrypt);
  }
  // Opening may be the first use of libsodium in a process.
  init_sodium();
  SecretBytes plaintext(ct.size() - kTagSize);
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plaintext.data(), nullptr, nullptr, ct.data(),
                                                 ct.size(), aad.data(), aad.size(),
                                                 envelope.n.data(), key.data()) != 0) {
    return fail(CryptoError::Decrypt);
  }
  return plaintext;
}

}  // namespace tindrell
