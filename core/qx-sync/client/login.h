#pragma once

#include "qx-crypto/kdf.h"
#include "qx-crypto/opaque.h"
#include "qx-sync/client/devices.h"

// The calls that find an account and log a device in to it.

namespace tindrell {

struct PreloginResponse {
  Uuid account_id;
  KdfParams kdf;

  static constexpr auto json_record() {
    return json::record("PreloginResponse",
                        json::member("account_id", &PreloginResponse::account_id),
                        json::member("kdf", &PreloginResponse::kdf));
  }
};

/// The account as the server claims it is.
struct AccountInfo {
  Uuid account_id;
  KdfParams kdf;
  Bytes enc_pk;
  Bytes sig_pk;
  Envelope wrapped_keyset;
  std::optional<std::string> email;
  bool is_admin = false;

  static constexpr auto json_record() {
    return json::record("AccountInfo", json::member("account_id", &AccountInfo::account_id),
                        json::member("kdf", &AccountInfo::kdf),
                        json::member("enc_pk", &AccountInfo::enc_pk),
                        json::member("sig_pk", &AccountInfo::sig_pk),
                        json::member("wrapped_keyset", &AccountInfo::wrapped_keyset),
                        json::member("email", &AccountInfo::email),
                        json::member("is_admin", &AccountInfo::is_admin).or_default());
  }
};

/// What a login may present besides the password.
struct LoginExtras {
  std::optional<SecretText> totp;
  /// Approves a new device at once.
  std::optional<SecretText> ticket;
};

/// Looks the account up by its id, else by its e-mail address, else asks for the server's only one.
SyncResult<PreloginResponse> prelogin(SyncClient& client, const std::optional<Uuid>& account_id,
                                      const std::optional<std::string>& email);

/// The session token, which the client then holds too; none while the device awaits approval.
SyncResult<std::optional<SecretText>> password_login(SyncClient& client, const DeviceEnroll& device,
                                                     const Secret<32>& opaque_password,
                                                     const Uuid& account_id,
                                                     const LoginExtras& extras = {});

SyncResult<AccountInfo> get_account(SyncClient& client);

SyncError sync_error_from_opaque(const OpaqueError& error);

}  // namespace tindrell
