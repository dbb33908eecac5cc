#pragma once

#include "qx-base/json.h"
#include "qx-crypto/secret_key.h"

namespace tindrell {

/// An account's Argon2id parameters. Reading them checks no limit; deriving keys does.
struct KdfParams {
  std::string alg;
  uint32_t m_kib = 0;
  uint32_t t = 0;
  uint32_t p = 0;
  Bytes salt;

  static KdfParams for_new_account();

  /// False for parameters that would make guessing the password cheaper than we allow.
  bool meets_minimums() const;
  bool operator==(const KdfParams&) const = default;

  static constexpr auto json_record() {
    using json::member;
    return json::record("KdfParams", member("alg", &KdfParams::alg),
                        member("m_kib", &KdfParams::m_kib), member("t", &KdfParams::t),
                        member("p", &KdfParams::p), member("salt", &KdfParams::salt));
  }
};

struct MasterKeys {
  Secret<32> root_key;
  Secret<32> auk;              ///< Seals the keyset.
  Secret<32> opaque_password;  ///< Logs in to the sync server.
};

/// The only road from the user's two secrets to keys. Wrong secrets give other keys, not an error.
CryptoResult<MasterKeys> derive_master_keys(std::string_view password, const SecretKey& secret_key,
                                            const Uuid& account_id, const KdfParams& kdf);

}  // namespace tindrell
