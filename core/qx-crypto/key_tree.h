#pragma once

#include "qx-crypto/curve25519.h"
#include "qx-crypto/secret_key.h"
#include "qx-crypto/symmetric.h"

// Every edge of the account's tree of keys, with the functions that seal and open it:
//
//     auk, or the local unlock key
//      └─ keyset
//          ├─ this device's copy of the Secret Key
//          └─ vault key
//              ├─ vault metadata
//              └─ item key, new for every version
//                  └─ item

namespace tindrell {

/// The account's private keys.
struct Keyset {
  Uuid kid;
  Uuid account_id;
  X25519KeyPair enc;   ///< Receives vault keys.
  Ed25519KeyPair sig;  ///< Signs vault manifests.

  static Keyset generate(const Uuid& account_id);
};

CryptoResult<Envelope> seal_keyset(const Keyset& keyset, const Secret<32>& key);
CryptoResult<Keyset> open_keyset(const Uuid& account_id, const Secret<32>& key,
                                 const Envelope& envelope);

CryptoResult<Envelope> seal_vault_key(const Keyset& keyset, const Uuid& vault_id,
                                      const SymmetricKey& vault_key);
CryptoResult<SymmetricKey> open_vault_key(const Keyset& keyset, const Uuid& vault_id,
                                          const Envelope& envelope);

/// A vault's key with the ids that everything sealed under it is tied to. Borrows the key.
struct OpenVault {
  Uuid account_id;
  Uuid vault_id;
  const SymmetricKey& key;
};

CryptoResult<Envelope> seal_vault_meta(const OpenVault& vault, ByteView meta);

struct SealedItem {
  Envelope wrapped_item_key;
  Envelope payload;
};

/// The payload is padded, so that the ciphertext gives away little of its length.
CryptoResult<SealedItem> seal_item(const OpenVault& vault, const Uuid& item_id, ByteView payload);
CryptoResult<SecretBytes> open_item(const OpenVault& vault, const Uuid& item_id,
                                    const Envelope& wrapped_item_key, const Envelope& payload);

CryptoResult<Envelope> seal_local_secret_key(const Keyset& keyset, const SecretKey& secret_key);
CryptoResult<SecretBytes> open_local_secret_key(const Keyset& keyset, const Envelope& envelope);

/// The key that stands in for `auk` when the vault is opened without the master password.
Secret<32> local_keyset_key(const Secret<32>& local_unlock_key);

/// The auth input is `opaque_password`, kept so that such a session can still log in.
CryptoResult<Envelope> seal_auth_input(const Secret<32>& local_unlock_key, const Uuid& account_id,
                                       const Secret<32>& opaque_password);
CryptoResult<SecretBytes> open_auth_input(const Secret<32>& local_unlock_key,
                                          const Uuid& account_id, const Envelope& envelope);

}  // namespace tindrell
