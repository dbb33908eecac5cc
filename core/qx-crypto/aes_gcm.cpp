/*
 * Encrypts and authenticates messages with AES-256-GCM through OpenSSL's EVP interface. Both
 * directions share one sequence: start sets the key and nonce and feeds the associated data,
 * update runs the message, and finish completes the tag or checks it. Sealing can read the tag
 * only after finish, while opening must supply it before. A tag that does not match gives an empty
 * result, whereas other OpenSSL failures go to require.
 */
#include "qx-crypto/aes_gcm.h"

#include <openssl/evp.h>

#include <utility>

#include "qx-base/handle.h"
#include "qx-base/log.h"

namespace tindrell {
namespace {

constexpr size_t kTagSize = 16;

using Cipher = Handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;
enum class Direction { Open, Seal };

void check(bool ok) {
  require(ok, "AES-GCM");
}

/// Without `out`, `in` is associated data.
void update(const Cipher& cipher, ByteView in, uint8_t* out) {
  // Sealing an empty message therefore yields the 16-byte tag alone.
  if (in.empty()) return;
  int written = 0;
  check(std::in_range<int>(in.size()));
  check(EVP_CipherUpdate(cipher.get(), out, &written, in.data(), static_cast<int>(in.size())) == 1);
}

Cipher start(Direction direction, const Secret<32>& key, const AesGcmNonce& nonce,
             ByteView associated_data) {
  Cipher cipher(EVP_CIPHER_CTX_new());
  check(cipher && EVP_CipherInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.data(),
                                    nonce.data(), direction == Direction::Seal) == 1);
  update(cipher, associated_data, nullptr);
  return cipher;
}

// GCM holds back no partial block, so the buffer merely satisfies the call. When opening, this is
// where the tag is compared.
bool finish(const Cipher& cipher) {
  ByteArray<EVP_MAX_BLOCK_LENGTH> unused{};
  int written = 0;
  return EVP_CipherFinal_ex(cipher.get(), unused.data(), &written) == 1;
}

}  // namespace

Bytes aes_gcm_seal(const Secret<32>& key, const AesGcmNonce& nonce, ByteView associated_data,
                   ByteView plaintext) {
  Bytes sealed(plaintext.size() + kTagSize);
  const Cipher cipher = start(Direction::Seal, key, nonce, associated_data);
  update(cipher, plaintext, sealed.data());
  check(finish(cipher));
  uint8_t* tag = &sealed[plaintext.size()];
  check(EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_AEAD_GET_TAG, kTagSize, tag) == 1);
  return sealed;
}

std::optional<SecretBytes> aes_gcm_open(const Secret<32>& key, const AesGcmNonce& nonce,
                                        ByteView associated_data, ByteView sealed) {
  // Beyond what OpenSSL takes in one call; far beyond what any message holds.
  if (sealed.size() < kTagSize || !std::in_range<int>(sealed.size()) ||
      !std::in_range<int>(associated_data.size())) {
    return std::nullopt;
  }
  SecretBytes plaintext(sealed.size() - kTagSize);
  Bytes tag = to_bytes(sealed.last(kTagSize));
  const Cipher cipher = start(Direction::Open, key, nonce, associated_data);
  update(cipher, sealed.first(plaintext.size()), plaintext.data());
  check(EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_AEAD_SET_TAG, kTagSize, tag.data()) == 1);
  // The buffer already holds decrypted bytes, but they are unauthenticated until finish succeeds
  // and must not be returned before that.
  if (!finish(cipher)) return std::nullopt;
  return plaintext;
}

}  // namespace tindrell
