#include "platform/data_protection.h"

#include <sodium.h>

#include "platform/linux/keys/key_file.h"
#include "platform/linux/keys/keyring.h"
#include "qx-base/random.h"

// A blob is: magic (4) ‖ key source (1) ‖ key id (16) ‖ nonce (24) ‖ ciphertext ‖ tag (16), sealed
// with XChaCha20-Poly1305. The associated data is all that precedes the ciphertext ‖ the entropy.

namespace tindrell::platform {
namespace {

enum class KeySource : uint8_t { Keyring = 1, File = 2 };
using KeyId = ByteArray<16>;

/// No UTF-8 text holds 0xFF. The last byte is the version of the format.
constexpr ByteArray<4> kMagic = {0xFF, 'T', 'P', 1};
constexpr size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr size_t kSourceOffset = kMagic.size();
constexpr size_t kIdOffset = kSourceOffset + 1;
constexpr size_t kNonceOffset = kIdOffset + sizeof(KeyId);
constexpr size_t kHeaderSize = kNonceOffset + kNonceSize;

constexpr const char* kDamaged = "the protected data is damaged";

KeyId id_of(const Secret<32>& key) {
  const ByteView label = bytes_of("tindrell/v1/data-protection/key-id");
  KeyId id{};
  crypto_generichash(id.data(), id.size(), label.data(), label.size(), key.data(), key.size());
  return id;
}

Result<std::vector<Secret<32>>> read_keys(KeySource source) {
  if (source == KeySource::Keyring) return read_keyring_keys();
  if (source != KeySource::File) return fail(kDamaged);
  std::vector<Secret<32>> keys;
  if (const std::optional<Secret<32>> key = TRY(read_key_file())) keys.push_back(*key);
  return keys;
}

/// Reads a new key back before it seals anything: another program may have been first.
Result<Secret<32>> key_for_sealing(KeySource source) {
  std::vector<Secret<32>> keys = TRY(read_keys(source));
  if (keys.empty()) {
    const Secret<32> key = random_secret<32>();
    TRY(source == KeySource::Keyring ? add_keyring_key(key) : add_key_file(key));
    keys = TRY(read_keys(source));
  }
  if (keys.empty()) return fail("the new protection key was not kept");
  return keys.front();
}

std::optional<KeySource> source_of(ByteView blob) {
  if (blob.size() < kHeaderSize + kTagSize || !text_of(blob).starts_with(text_of(kMagic))) {
    return std::nullopt;
  }
  return static_cast<KeySource>(blob[kSourceOffset]);
}

/// A keyring that is gone has most likely crashed or not started yet, so it is waited for where it
/// sealed before. Elsewhere the key file serves a user who has no keyring.
Result<KeySource> source_for_sealing(ByteView replaced) {
  if (TRY(keyring_exists())) return KeySource::Keyring;
  if (source_of(replaced) == KeySource::Keyring) return fail("the keyring is not running");
  return KeySource::File;
}

Result<Secret<32>> key_that_sealed(ByteView header) {
  const ByteView id = header.subspan(kIdOffset, sizeof(KeyId));
  const auto keys = TRY(read_keys(static_cast<KeySource>(header[kSourceOffset])));
  for (const Secret<32>& key : keys) {
    if (std::ranges::equal(id_of(key), id)) return key;
  }
  return fail("the data was protected with a key that this user does not have");
}

class UserDataProtection : public DataProtection {
 public:
  Result<Bytes> protect(ByteView secret, ByteView entropy, ByteView replaced) override {
    const KeySource source = TRY(source_for_sealing(replaced));
    const Secret<32> key = TRY(key_for_sealing(source));
    const auto nonce = random_bytes<kNonceSize>();

    Bytes blob = concat({kMagic, ByteArray<1>{std::to_underlying(source)}, id_of(key), nonce});
    const Bytes aad = concat({blob, entropy});
    blob.resize(kHeaderSize + secret.size() + kTagSize);
    crypto_aead_xchacha20poly1305_ietf_encrypt(&blob[kHeaderSize], nullptr, secret.data(),
                                               secret.size(), aad.data(), aad.size(), nullptr,
                                               nonce.data(), key.data());
    return blob;
  }

  Result<SecretBytes> unprotect(ByteView blob, ByteView entropy) override {
    if (!source_of(blob)) return fail(kDamaged);
    const ByteView header = blob.first(kHeaderSize);
    const ByteView sealed = blob.subspan(kHeaderSize);
    const Secret<32> key = TRY(key_that_sealed(header));

    const Bytes aad = concat({header, entropy});
    SecretBytes secret(sealed.size() - kTagSize);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(secret.data(), nullptr, nullptr, sealed.data(),
                                                   sealed.size(), aad.data(), aad.size(),
                                                   &header[kNonceOffset], key.data()) != 0) {
      return fail(kDamaged);
    }
    return secret;
  }
};

}  // namespace

std::unique_ptr<DataProtection> make_data_protection() {
  init_sodium();
  return std::make_unique<UserDataProtection>();
}

}  // namespace tindrell::platform
