/*
 * Creates passkeys and signs logins with them, in the byte layouts of Web Authentication. Both
 * paths check their input first and then build `authenticator_data`: a registration adds the new
 * credential to it and wraps it in an attestation object, while an assertion signs it together
 * with the client data hash. Nothing is stored here, so the caller must keep the returned
 * `Passkey`.
 */
#include "qx-model/passkey.h"

#include "qx-base/cbor.h"
#include "qx-base/random.h"
#include "qx-crypto/hash.h"
#include "qx-crypto/p256_der.h"
#include "qx-model/passkey_rp.h"

namespace tindrell {
namespace {

/// Names this authenticator model to relying parties: 8f3c1d6e-52a7-4b90-a4e1-7d09c6b25f38.
constexpr ByteArray<16> kAaguid = {0x8F, 0x3C, 0x1D, 0x6E, 0x52, 0xA7, 0x4B, 0x90,
                                   0xA4, 0xE1, 0x7D, 0x09, 0xC6, 0xB2, 0x5F, 0x38};
// The type matters: this is also written out as the two-byte length 00 10, and a wider one would
// shift all that follows.
constexpr uint16_t kCredentialIdSize = 16;
constexpr size_t kMaxUserHandleSize = 64;

constexpr uint8_t kUserPresent = 0x01;
constexpr uint8_t kUserVerified = 0x04;
constexpr uint8_t kBackupEligible = 0x08;
constexpr uint8_t kBackedUp = 0x10;
constexpr uint8_t kHasCredential = 0x40;

/// `credential` is the attested credential data of a registration, and otherwise empty.
Bytes authenticator_data(std::string_view rp_id, uint32_t sign_count, ByteView credential = {}) {
  // Gives 0x1D for an assertion and, with the credential bit, 0x5D for a registration.
  uint8_t flags = kUserPresent | kUserVerified | kBackupEligible | kBackedUp;
  if (!credential.empty()) flags |= kHasCredential;
  // The order and widths are fixed: 32 bytes of hash, one of flags and four of counter, so 37
  // bytes without a credential.
  return concat({sha256(bytes_of(rp_id)), big_endian(flags), big_endian(sign_count), credential});
}

// Expects an uncompressed point of 65 bytes: a prefix byte, which is skipped, then x and y. The
// number given to `map` must equal the pairs written.
Bytes cose_key(ByteView point) {
  CborWriter key;
  key.map(5);
  key.number(1).number(2);                            // kty: EC2
  key.number(3).signed_number(kCoseEs256);            // alg
  key.signed_number(-1).number(1);                    // crv: P-256
  key.signed_number(-2).bytes(point.subspan(1, 32));  // x
  key.signed_number(-3).bytes(point.last(32));        // y
  return key.take();
}

// The format "none" goes with an empty statement.
Bytes attestation_object(ByteView authenticator_data) {
  CborWriter object;
  object.map(3);
  object.text("fmt").text("none");
  object.text("attStmt").map(0);
  object.text("authData").bytes(authenticator_data);
  return object.take();
}

}  // namespace

// The user name is left out, so an account that was renamed still finds its passkey.
bool PasskeyAccount::owns(const Passkey& passkey) const {
  return passkey.rp_id == rp_id && std::ranges::equal(passkey.user_handle, user_handle);
}

bool valid_user_handle(ByteView user_handle) {
  return !user_handle.empty() && user_handle.size() <= kMaxUserHandleSize;
}

Result<NewPasskey, PasskeyError> generate_passkey(const PasskeyAccount& account, int64_t now) {
  if (!valid_rp_id(account.rp_id)) return fail(PasskeyError::InvalidRpId);
  if (!valid_user_handle(account.user_handle)) return fail(PasskeyError::UserHandleLength);

  const auto id = random_bytes<kCredentialIdSize>();
  const P256Key key = P256Key::generate();
  const P256PublicKey point = key.public_key();
  // The reader finds the public key by the length in front of the id, so these four parts must
  // keep their order.
  const Bytes data = authenticator_data(
      account.rp_id, 0, concat({kAaguid, big_endian(kCredentialIdSize), id, cose_key(point)}));
  // `sign_count` keeps its default of 0, the same value that went into `data`.
  return NewPasskey{
      .passkey = {.credential_id = concat<SecretBytes>({id}),
                  .rp_id = SecretText(account.rp_id),
                  .user_handle = concat<SecretBytes>({account.user_handle}),
                  .user_name = SecretText(account.user_name),
                  .private_key = encode_pkcs8(key),
                  .created_at = now},
      .registration = {to_bytes(id), encode_spki(point), data, attestation_object(data)}};
}

Result<Assertion, PasskeyError> sign_assertion(const Passkey& passkey, std::string_view rp_id,
                                               ByteView client_data_hash) {
  if (!valid_rp_id(rp_id)) return fail(PasskeyError::InvalidRpId);
  if (client_data_hash.size() != kClientDataHashSize) {
    return fail(PasskeyError::ClientDataHashLength);
  }
  // An exact match: a passkey for "example.com" is refused for "login.example.com".
  if (passkey.rp_id != rp_id) return fail(PasskeyError::RpMismatch);
  const std::optional<P256Key> key = decode_pkcs8(passkey.private_key);
  if (!key) return fail(PasskeyError::CorruptKey);

  const Bytes data = authenticator_data(rp_id, passkey.sign_count);
  // The relying party checks the signature over these same bytes, so `data` is returned just as it
  // was signed.
  return Assertion{to_bytes(passkey.credential_id), to_bytes(passkey.user_handle), data,
                   encode_der_signature(key->sign(concat({data, client_data_hash})))};
}

}  // namespace tindrell
