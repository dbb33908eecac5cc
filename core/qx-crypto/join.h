#pragma once

#include "qx-crypto/hpke.h"

// The cryptography of one device handing its setup to another through the server. The `context`
// is the id of their rendezvous, and `psk` the one-time secret in the join code.

namespace tindrell {

/// Six digits, "123 456", which agree on both devices only when both saw the same two keys.
std::string join_sas(ByteView context, const PublicKey& joining_key, ByteView sender_key);

CryptoResult<Envelope> seal_join_bundle(const X25519KeyPair& sender, const PublicKey& recipient,
                                        const Secret<32>& psk, ByteView context,
                                        ByteView plaintext);

CryptoResult<SecretBytes> open_join_bundle(const X25519KeyPair& recipient, ByteView sender_key,
                                           const Secret<32>& psk, ByteView context,
                                           const Envelope& envelope);

}  // namespace tindrell
