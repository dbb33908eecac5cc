#pragma once

#include "qx-base/secret.h"

// AES-256-GCM, the one authenticated cipher that browsers offer to an extension. The vault itself
// uses envelopes.

namespace tindrell {

using AesGcmNonce = ByteArray<12>;

/// The ciphertext followed by its 16-byte tag. Never use a nonce twice with one key.
Bytes aes_gcm_seal(const Secret<32>& key, const AesGcmNonce& nonce, ByteView associated_data,
                   ByteView plaintext);

/// None unless `sealed` authenticates.
std::optional<SecretBytes> aes_gcm_open(const Secret<32>& key, const AesGcmNonce& nonce,
                                        ByteView associated_data, ByteView sealed);

}  // namespace tindrell
