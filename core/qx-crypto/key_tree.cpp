/*
 * Seals and opens the keys and data of an account, each under the key above it. Symmetric keys
 * protect the keyset, vault metadata, items and the auth input, while vault keys and the local
 * Secret Key go through HPKE to the keyset's own public key. Each envelope is tied by its
 * additional data to a purpose and to the ids of its place in the tree, so one moved to another
 * account, vault or item fails to open. To reach an item, a caller opens the keyset, then the
 * vault key, then the item.
 */
#include "qx-crypto/key_tree.h"

#include "qx-base/random.h"
#include "qx-crypto/hash.h"
#include "qx-crypto/hpke.h"

namespace tindrell {
namespace {

constexpr std::string_view kHpkeInfo = "tindrell/v1/hpke";
constexpr size_t kSealedKeySize = 16 + 32;
// The key id, the X25519 secret key and the Ed25519 seed, 80 bytes in this order. `seal_keyset`
// writes them and `open_keyset` cuts them apart by position.
constexpr size_t kSealedKeysetSize = 16 + 32 + 32;
constexpr size_t kLengthSize = sizeof(uint32_t);
constexpr size_t kPaddingBlock = 256;

// The plaintext must hold at least 16 bytes; callers check its exact size first.
Uuid leading_kid(ByteView plaintext) {
  return {*to_fixed<ByteArray<16>>(plaintext.first<16>())};
}

SecretBytes key_plaintext(const SymmetricKey& key) {
  return concat<SecretBytes>({key.kid.bytes, key.key});
}

CryptoResult<SymmetricKey> key_from_plaintext(ByteView plaintext) {
  if (plaintext.size() != kSealedKeySize) return fail(CryptoError::Malformed);
  return SymmetricKey{leading_kid(plaintext), Secret<32>(plaintext.last<32>())};
}

// `hpke_seal` leaves the key id nil, so it is filled in afterwards.
CryptoResult<Envelope> seal_to_keyset(const Keyset& keyset, const Uuid& kid, ByteView plaintext,
                                      ByteView aad) {
  Envelope sealed =
      TRY(hpke_seal(kHpkeBase, keyset.enc.public_key, bytes_of(kHpkeInfo), plaintext, aad));
  sealed.kid = kid;
  return sealed;
}

CryptoResult<SecretBytes> open_with_keyset(const Keyset& keyset, const Envelope& envelope,
                                           ByteView aad) {
  return hpke_open(kHpkeBase, keyset.enc, bytes_of(kHpkeInfo), envelope, aad);
}

Bytes vault_aad(AadPurpose purpose, const OpenVault& vault, const Uuid& item_id = {}) {
  return envelope_aad(purpose, vault.account_id, vault.vault_id, item_id);
}

// Puts the length in front as four bytes and rounds the whole up to a multiple of 256. A payload
// of 252 bytes fills one block exactly, 253 bytes take 512, and an empty payload still takes 256.
// The payload must fit a 32-bit length, which `seal_item` checks.
SecretBytes pad_payload(ByteView payload) {
  auto frame = concat<SecretBytes>({little_endian(static_cast<uint32_t>(payload.size())), payload});
  frame.resize((frame.size() + kPaddingBlock - 1) / kPaddingBlock * kPaddingBlock);
  return frame;
}

CryptoResult<SecretBytes> unpad_payload(SecretBytes frame) {
  if (frame.size() < kLengthSize) return fail(CryptoError::Malformed);
  const size_t size = read_little_endian<uint32_t>(frame);
  // The length comes from the data, so it is held against what is really there: a 256-byte frame
  // can carry at most 252 bytes. The check before this one keeps the subtraction from wrapping.
  if (size > frame.size() - kLengthSize) return fail(CryptoError::Malformed);
  frame.erase(frame.begin(), frame.begin() + kLengthSize);
  frame.resize(size);
  return frame;
}

Bytes local_secret_key_aad(const Uuid& account_id) {
  return concat({bytes_of("tindrell/v1/local/secret-key"), account_id.bytes});
}

Bytes local_auth_input_aad(const Uuid& account_id) {
  return concat({bytes_of("tindrell/v1/local/auth-input"), account_id.bytes});
}

// The label differs from the one in `local_keyset_key`, so the same unlock key gives two unrelated
// keys, one for each use.
Secret<32> auth_input_key(const Secret<32>& local_unlock_key) {
  return hkdf_sha256({}, local_unlock_key, bytes_of("tindrell/v1/luk/auth-input"));
}

}  // namespace

Keyset Keyset::generate(const Uuid& account_id) {
  return {Uuid::random(), account_id, generate_kem_keypair(),
          Ed25519KeyPair::from_seed(random_secret<32>())};
}

CryptoResult<Envelope> seal_keyset(const Keyset& keyset, const Secret<32>& key) {
  // Only private parts are stored, since the public keys can be computed from them. The account id
  // is not in the plaintext but in the additional data.
  return seal_xc20p({.key = key},
                    concat<SecretBytes>({keyset.kid.bytes, keyset.enc.secret_key, keyset.sig.seed}),
                    envelope_aad(AadPurpose::Keyset, keyset.account_id));
}

CryptoResult<Keyset> open_keyset(const Uuid& account_id, const Secret<32>& key,
                                 const Envelope& envelope) {
  const SecretBytes opened =
      TRY(open_xc20p(key, envelope, envelope_aad(AadPurpose::Keyset, account_id)));
  // The slices below take fixed ranges, so any other size must be turned away here.
  if (opened.size() != kSealedKeysetSize) return fail(CryptoError::Malformed);
  const ByteView plaintext = opened;
  // The account id is the caller's; opening has already shown that the keyset was sealed for it.
  return Keyset{leading_kid(plaintext), account_id,
                X25519KeyPair::from_secret(Secret<32>(plaintext.subspan<16, 32>())),
                Ed25519KeyPair::from_seed(Secret<32>(plaintext.last<32>()))};
}

CryptoResult<Envelope> seal_vault_key(const Keyset& keyset, const Uuid& vault_id,
                                      const SymmetricKey& vault_key) {
  return seal_to_keyset(keyset, keyset.kid, key_plaintext(vault_key),
                        envelope_aad(AadPurpose::VaultKey, keyset.account_id, vault_id));
}

CryptoResult<SymmetricKey> open_vault_key(const Keyset& keyset, const Uuid& vault_id,
                                          const Envelope& envelope) {
  const Bytes aad = envelope_aad(AadPurpose::VaultKey, keyset.account_id, vault_id);
  return key_from_plaintext(TRY(open_with_keyset(keyset, envelope, aad)));
}

CryptoResult<Envelope> seal_vault_meta(const OpenVault& vault, ByteView meta) {
  return seal_xc20p(vault.key, meta, vault_aad(AadPurpose::VaultMeta, vault));
}

CryptoResult<SealedItem> seal_item(const OpenVault& vault, const Uuid& item_id, ByteView payload) {
  // Keeps the cast to 32 bits in `pad_payload` from cutting the length short.
  if (payload.size() > UINT32_MAX) return fail(CryptoError::Encrypt);
  // Each call makes a new item key, so saving an item again replaces both envelopes, and the two
  // must be stored together.
  const SymmetricKey item_key = SymmetricKey::random();
  SealedItem sealed;
  sealed.wrapped_item_key = TRY(seal_xc20p(vault.key, key_plaintext(item_key),
                                           vault_aad(AadPurpose::ItemKey, vault, item_id)));
  sealed.payload =
      TRY(seal_xc20p(item_key, pad_payload(payload), vault_aad(AadPurpose::Item, vault, item_id)));
  return sealed;
}

CryptoResult<SecretBytes> open_item(const OpenVault& vault, const Uuid& item_id,
                                    const Envelope& wrapped_item_key, const Envelope& payload) {
  // Both additional data values are written into this one room. The first is used up by opening
  // the item key before the second is written.
  AadRoom room;
  const auto aad = [&](AadPurpose purpose) {
    return write_envelope_aad(room, purpose, vault.account_id, vault.vault_id, item_id);
  };
  const SecretBytes unwrapped =
      TRY(open_xc20p(vault.key.key, wrapped_item_key, aad(AadPurpose::ItemKey)));
  const SymmetricKey item_key = TRY(key_from_plaintext(unwrapped));
  return unpad_payload(TRY(open_xc20p(item_key.key, payload, aad(AadPurpose::Item))));
}

// The envelope carries the account id as its key id, unlike a vault key's, which carries the
// keyset's.
CryptoResult<Envelope> seal_local_secret_key(const Keyset& keyset, const SecretKey& secret_key) {
  return seal_to_keyset(keyset, keyset.account_id, secret_key,
                        local_secret_key_aad(keyset.account_id));
}

// Returns the opened bytes as they are, without checking that they have the size of a Secret Key.
CryptoResult<SecretBytes> open_local_secret_key(const Keyset& keyset, const Envelope& envelope) {
  return open_with_keyset(keyset, envelope, local_secret_key_aad(keyset.account_id));
}

Secret<32> local_keyset_key(const Secret<32>& local_unlock_key) {
  return hkdf_sha256({}, local_unlock_key, bytes_of("tindrell/v1/luk/keyset"));
}

CryptoResult<Envelope> seal_auth_input(const Secret<32>& local_unlock_key, const Uuid& account_id,
                                       const Secret<32>& opaque_password) {
  return seal_xc20p({.key = auth_input_key(local_unlock_key)}, opaque_password,
                    local_auth_input_aad(account_id));
}

CryptoResult<SecretBytes> open_auth_input(const Secret<32>& local_unlock_key,
                                          const Uuid& account_id, const Envelope& envelope) {
  return open_xc20p(auth_input_key(local_unlock_key), envelope, local_auth_input_aad(account_id));
}

}  // namespace tindrell
