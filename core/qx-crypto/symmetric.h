#pragma once

#include "qx-crypto/envelope.h"
#include "qx-crypto/error.h"

namespace tindrell {

struct SymmetricKey {
  Uuid kid;  ///< Nil for a derived key.
  Secret<32> key;

  static SymmetricKey random();
};

enum class AadPurpose { Keyset, VaultKey, VaultMeta, ItemKey, Item };

/// Associated data that ties a sealed value to its purpose and its place, so that it does not open
/// when moved to another account, vault or item.
Bytes envelope_aad(AadPurpose purpose, const Uuid& account_id, const Uuid& vault_id = {},
                   const Uuid& item_id = {});

/// Room for the longest associated data.
using AadRoom = ByteArray<73>;

/// The same bytes as `envelope_aad`, written into `room`, which the view shows. A listing opens
/// each item with two of them, and this keeps them off the heap.
ByteView write_envelope_aad(AadRoom& room, AadPurpose purpose, const Uuid& account_id,
                            const Uuid& vault_id, const Uuid& item_id);

/// XChaCha20-Poly1305. The nonce is drawn here, so that no caller can repeat one.
CryptoResult<Envelope> seal_xc20p(const SymmetricKey& key, ByteView plaintext, ByteView aad);
CryptoResult<SecretBytes> open_xc20p(const Secret<32>& key, const Envelope& envelope, ByteView aad);

}  // namespace tindrell
