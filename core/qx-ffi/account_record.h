#pragma once

#include "qx-crypto/envelope.h"
#include "qx-crypto/kdf.h"

// What the store's meta table holds.

namespace tindrell {

inline constexpr std::string_view kAccountKey = "account";
inline constexpr std::string_view kServerKey = "server";
/// The sync session's token, as text.
inline constexpr std::string_view kSessionKey = "session";

/// Second copies of the session's secrets, sealed under the local unlock key.
struct LocalUnlockRecord {
  Envelope keyset;
  std::optional<Envelope> auth_input;

  static constexpr auto json_record() {
    return json::record("LocalUnlockRecord", json::member("keyset", &LocalUnlockRecord::keyset),
                        json::member("auth_input", &LocalUnlockRecord::auth_input));
  }
};

struct AccountRecord {
  Uuid account_id;
  KdfParams kdf;
  Envelope wrapped_keyset;
  Bytes enc_pk;
  Bytes sig_pk;
  /// Nil on a device that has signed in but not yet received a vault.
  Uuid primary_vault;
  std::optional<LocalUnlockRecord> local_unlock;
  /// Sealed to the keyset, so that an open vault can show it and check a master password.
  std::optional<Envelope> secret_key;

  static constexpr auto json_record() {
    using json::member;
    return json::record("AccountRecord", member("account_id", &AccountRecord::account_id),
                        member("kdf", &AccountRecord::kdf),
                        member("wrapped_keyset", &AccountRecord::wrapped_keyset),
                        member("enc_pk", &AccountRecord::enc_pk),
                        member("sig_pk", &AccountRecord::sig_pk),
                        member("primary_vault", &AccountRecord::primary_vault),
                        member("local_unlock", &AccountRecord::local_unlock),
                        member("secret_key", &AccountRecord::secret_key));
  }
};

/// The sync server's address and pins, as the user gave them.
struct ServerRecord {
  std::string url;
  std::vector<std::string> pins;

  static constexpr auto json_record() {
    return json::record("ServerRecord", json::member("url", &ServerRecord::url),
                        json::member("pins", &ServerRecord::pins));
  }
};

}  // namespace tindrell
