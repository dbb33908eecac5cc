#pragma once

#include "qx-base/secret.h"

namespace tindrell {

enum class Hash { Sha1, Sha256, Sha512 };

ByteArray<32> sha256(ByteView message);
Secret<64> sha512(ByteView message);

SecretBytes hmac(Hash hash, ByteView key, ByteView message);

/// HKDF-Extract (RFC 5869). An empty salt stands for none.
SecretBytes hkdf_extract(Hash hash, ByteView salt, ByteView key_material);

/// HKDF-Expand (RFC 5869), filling `out`.
void hkdf_expand(Hash hash, ByteView key, ByteView info, std::span<uint8_t> out);

template <size_t N>
Secret<N> hkdf_expand(Hash hash, ByteView key, ByteView info) {
  Secret<N> out;
  hkdf_expand(hash, key, info, out);
  return out;
}

/// Both steps of HKDF-SHA256.
template <size_t N = 32>
Secret<N> hkdf_sha256(ByteView salt, ByteView key_material, ByteView info) {
  return hkdf_expand<N>(Hash::Sha256, hkdf_extract(Hash::Sha256, salt, key_material), info);
}

}  // namespace tindrell
