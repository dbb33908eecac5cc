#pragma once

#include "qx-model/item.h"
#include "qx-model/passkey_error.h"

// The authenticator of W3C Web Authentication: ES256 keys, no attestation, and no signature
// counter, which could not be kept in step across the devices that a passkey syncs to.

namespace tindrell {

inline constexpr int kCoseEs256 = -7;
inline constexpr size_t kClientDataHashSize = 32;

/// An account at a relying party. It has at most one passkey in the vault.
struct PasskeyAccount {
  std::string_view rp_id;
  ByteView user_handle;
  std::string_view user_name;

  bool owns(const Passkey& passkey) const;
};

/// What the relying party learns of a new passkey.
struct Registration {
  Bytes credential_id;
  /// A SubjectPublicKeyInfo.
  Bytes public_key;
  Bytes authenticator_data;
  Bytes attestation_object;
};

struct NewPasskey {
  Passkey passkey;
  Registration registration;
};

struct Assertion {
  Bytes credential_id;
  Bytes user_handle;
  Bytes authenticator_data;
  Bytes signature;
};

bool valid_user_handle(ByteView user_handle);

// Both tell the relying party that the user was present and verified, so call them only then.

Result<NewPasskey, PasskeyError> generate_passkey(const PasskeyAccount& account, int64_t now);

Result<Assertion, PasskeyError> sign_assertion(const Passkey& passkey, std::string_view rp_id,
                                               ByteView client_data_hash);

}  // namespace tindrell
