/*
 * Encrypts a single message to an X25519 public key and opens it again, with its keys drawn from
 * labelled HKDF-SHA256 calls. Sealing makes an ephemeral key pair; each side then feeds its
 * Diffie-Hellman results into a `Kem`, and `key_schedule` mixes the shared secret with the mode,
 * the pre-shared key and `info` into one AEAD key and nonce. Both sides must collect the same
 * values in the same order, the ephemeral agreement before the sender's. A difference is not
 * noticed on the way: it gives other keys, and the tag fails at the end.
 */
#include "qx-crypto/hpke.h"

#include <sodium.h>

#include "qx-base/random.h"
#include "qx-crypto/hash.h"

namespace tindrell {
namespace {

using namespace std::string_view_literals;

// The `sv` suffix keeps the zero byte; read as a C string, this would end after "KEM". The last
// two bytes are the KEM id, 0x0020.
constexpr std::string_view kKemSuite = "KEM\x00\x20"sv;
constexpr std::string_view kHpkeSuite = "HPKE\x00\x20\x00\x01\x00\x03"sv;
constexpr uint8_t kModeBase = 0;
constexpr uint8_t kModeAuthPsk = 3;
constexpr size_t kTagSize = crypto_aead_chacha20poly1305_ietf_ABYTES;

SecretBytes labeled_extract(std::string_view suite, ByteView salt, std::string_view label,
                            ByteView key_material) {
  return hkdf_extract(
      Hash::Sha256, salt,
      concat<SecretBytes>({bytes_of("HPKE-v1"), bytes_of(suite), bytes_of(label), key_material}));
}

// The output length leads the info as two bytes, because `N` is 16 bits wide: 32 becomes 00 20 and
// 12 becomes 00 0c. Asking for another length therefore gives unrelated output, not a longer or
// shorter cut of the same bytes.
template <uint16_t N>
Secret<N> labeled_expand(std::string_view suite, ByteView key, std::string_view label,
                         ByteView info) {
  return hkdf_expand<N>(
      Hash::Sha256, key,
      concat({big_endian(N), bytes_of("HPKE-v1"), bytes_of(suite), bytes_of(label), info}));
}

/// The Diffie-Hellman results and the public keys behind them, collected in the same order by
/// sender and recipient.
class Kem {
 public:
  Kem(const PublicKey& enc, const PublicKey& recipient) : context_(concat({enc, recipient})) {}

  // Appends the result only on success. After false the collected secret lacks a part, so the
  // caller must give up.
  [[nodiscard]] bool agree(const Secret<32>& our_key, const PublicKey& their_key) {
    const std::optional<Secret<32>> shared = x25519(our_key, their_key);
    if (shared) agreed_ = concat<SecretBytes>({agreed_, *shared});
    return shared.has_value();
  }

  // The sender's key goes last, after `enc` and the recipient's key, and must be bound before
  // `shared_secret` is called.
  void bind_sender(const PublicKey& sender) { context_ = concat({context_, sender}); }

  Secret<32> shared_secret() const {
    return labeled_expand<32>(kKemSuite, labeled_extract(kKemSuite, {}, "eae_prk", agreed_),
                              "shared_secret", context_);
  }

 private:
  SecretBytes agreed_;
  Bytes context_;
};

struct Cipher {
  Secret<32> key;
  Secret<12> nonce;
};

template <class Sender>
Cipher key_schedule(const HpkeMode<Sender>& mode, const Kem& kem, ByteView info) {
  const ByteView psk = mode ? mode->psk : ByteView();
  const ByteView psk_id = mode ? mode->psk_id : ByteView();
  // The context is 65 bytes: the mode, then two 32-byte hashes. In base mode the empty id is still
  // hashed, so the layout is the same in both modes.
  const Bytes context = concat({ByteArray<1>{mode ? kModeAuthPsk : kModeBase},
                                labeled_extract(kHpkeSuite, {}, "psk_id_hash", psk_id),
                                labeled_extract(kHpkeSuite, {}, "info_hash", info)});
  const SecretBytes secret = labeled_extract(kHpkeSuite, kem.shared_secret(), "secret", psk);
  // HPKE XORs the base nonce with a message counter. With one message the counter is zero, so the
  // base nonce is used as it is.
  return {labeled_expand<32>(kHpkeSuite, secret, "key", context),
          labeled_expand<12>(kHpkeSuite, secret, "base_nonce", context)};
}

}  // namespace

X25519KeyPair derive_kem_keypair(ByteView key_material) {
  const SecretBytes key = labeled_extract(kKemSuite, {}, "dkp_prk", key_material);
  return X25519KeyPair::from_secret(labeled_expand<32>(kKemSuite, key, "sk", {}));
}

X25519KeyPair generate_kem_keypair() {
  return derive_kem_keypair(random_secret<32>());
}

CryptoResult<Envelope> hpke_seal(const HpkeMode<X25519KeyPair>& mode, const PublicKey& recipient,
                                 ByteView info, ByteView plaintext, ByteView aad) {
  // libsodium aborts the process on a longer message, so the limit is checked first.
  if (plaintext.size() > crypto_aead_chacha20poly1305_ietf_MESSAGEBYTES_MAX) {
    return fail(CryptoError::Encrypt);
  }
  // A new pair for each message gives a new key and nonce each time, which is what allows the
  // fixed counter of zero.
  const X25519KeyPair ephemeral = generate_kem_keypair();
  Kem kem(ephemeral.public_key, recipient);
  if (!kem.agree(ephemeral.secret_key, recipient)) return fail(CryptoError::Encrypt);
  if (mode) {
    if (!kem.agree(mode->sender.secret_key, recipient)) return fail(CryptoError::Encrypt);
    kem.bind_sender(mode->sender.public_key);
  }

  const Cipher cipher = key_schedule(mode, kem, info);
  Envelope sealed{.alg = EnvelopeAlg::HpkeX25519Chacha,
                  .ct = Bytes(plaintext.size() + kTagSize),
                  .enc = to_bytes(ephemeral.public_key)};
  crypto_aead_chacha20poly1305_ietf_encrypt(sealed.ct.data(), nullptr, plaintext.data(),
                                            plaintext.size(), aad.data(), aad.size(), nullptr,
                                            cipher.nonce.data(), cipher.key.data());
  return sealed;
}

CryptoResult<SecretBytes> hpke_open(const HpkeMode<ByteView>& mode, const X25519KeyPair& recipient,
                                    ByteView info, const Envelope& envelope, ByteView aad) {
  if (envelope.v != Envelope::kVersion || envelope.alg != EnvelopeAlg::HpkeX25519Chacha) {
    return fail(CryptoError::UnsupportedEnvelope);
  }
  const auto enc = to_fixed<PublicKey>(envelope.enc);
  // Empty in base mode, but also when the sender's key has the wrong length. The next check tells
  // the two apart by looking at `mode`.
  const auto sender = mode ? to_fixed<PublicKey>(mode->sender) : std::nullopt;
  if (!enc || (mode && !sender)) return fail(CryptoError::Malformed);

  Kem kem(*enc, recipient.public_key);
  if (!kem.agree(recipient.secret_key, *enc)) return fail(CryptoError::Decrypt);
  if (sender) {
    if (!kem.agree(recipient.secret_key, *sender)) return fail(CryptoError::Decrypt);
    kem.bind_sender(*sender);
  }

  const Cipher cipher = key_schedule(mode, kem, info);
  const Bytes& ct = envelope.ct;
  // Must come before the subtraction below: a 10-byte input minus the 16-byte tag would wrap round
  // to a huge size.
  if (ct.size() < kTagSize) return fail(CryptoError::Decrypt);
  SecretBytes plaintext(ct.size() - kTagSize);
  if (crypto_aead_chacha20poly1305_ietf_decrypt(plaintext.data(), nullptr, nullptr, ct.data(),
                                                ct.size(), aad.data(), aad.size(),
                                                cipher.nonce.data(), cipher.key.data()) != 0) {
    return fail(CryptoError::Decrypt);
  }
  return plaintext;
}

}  // namespace tindrell
