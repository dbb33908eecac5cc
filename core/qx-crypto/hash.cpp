/*
 * Hashes, authenticates and derives keys, using libsodium for the plain digests and OpenSSL for
 * HMAC and HKDF. The two HKDF steps belong together: hkdf_extract condenses key material into a
 * key, and hkdf_expand stretches that key to the length of `out`.
 */
#include "qx-crypto/hash.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <sodium.h>

#include "qx-base/handle.h"
#include "qx-base/log.h"

namespace tindrell {
namespace {

const EVP_MD* digest_of(Hash hash) {
  if (hash == Hash::Sha1) return EVP_sha1();
  return hash == Hash::Sha256 ? EVP_sha256() : EVP_sha512();
}

// OpenSSL takes these lengths as int, so a larger size must stop here rather than turn negative in
// the cast.
int size_of(ByteView bytes) {
  require(bytes.size() <= INT32_MAX, "measuring a key");
  return static_cast<int>(bytes.size());
}

}  // namespace

ByteArray<32> sha256(ByteView message) {
  ByteArray<32> digest{};
  crypto_hash_sha256(digest.data(), message.data(), message.size());
  return digest;
}

Secret<64> sha512(ByteView message) {
  Secret<64> digest;
  crypto_hash_sha512(digest.data(), message.data(), message.size());
  return digest;
}

SecretBytes hmac(Hash hash, ByteView key, ByteView message) {
  // OpenSSL reads a null key as "keep the previous one".
  if (key.empty()) key = bytes_of("");
  SecretBytes mac(static_cast<size_t>(EVP_MD_get_size(digest_of(hash))));
  require(HMAC(digest_of(hash), key.data(), size_of(key), message.data(), message.size(),
               mac.data(), nullptr) != nullptr,
          "HMAC");
  return mac;
}

SecretBytes hkdf_extract(Hash hash, ByteView salt, ByteView key_material) {
  // The salt takes the place of the HMAC key and the key material that of the message; swapping
  // them would change the result.
  return hmac(hash, salt, key_material);
}

void hkdf_expand(Hash hash, ByteView key, ByteView info, std::span<uint8_t> out) {
  const Handle<EVP_PKEY_CTX, EVP_PKEY_CTX_free> owner(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  EVP_PKEY_CTX* kdf = owner.get();
  size_t size = out.size();
  // The settings must follow derive_init, and && stops at the first failure. HKDF yields at most
  // 255 digests, so with SHA-256 an `out` beyond 8160 bytes fails.
  require(kdf && EVP_PKEY_derive_init(kdf) > 0 &&
              EVP_PKEY_CTX_set_hkdf_mode(kdf, EVP_KDF_HKDF_MODE_EXPAND_ONLY) > 0 &&
              EVP_PKEY_CTX_set_hkdf_md(kdf, digest_of(hash)) > 0 &&
              EVP_PKEY_CTX_set1_hkdf_key(kdf, key.data(), size_of(key)) > 0 &&
              (info.empty() || EVP_PKEY_CTX_add1_hkdf_info(kdf, info.data(), size_of(info)) > 0) &&
              EVP_PKEY_derive(kdf, out.data(), &size) > 0,
          "HKDF");
}

}  // namespace tindrell
