#pragma once

#include "qx-crypto/p256.h"
#include "qx-sync/client/setup.h"
#include "tests/support/results.h"
#include "tests/support/stand_in_server.h"

namespace tindrell::test {

class KeySigner : public RequestSigner {
 public:
  Uuid key_id() const override { return id_; }
  Bytes public_key() const override { return to_bytes(key_.public_key()); }
  SyncResult<Bytes> sign(ByteView message) const override { return to_bytes(key_.sign(message)); }

 private:
  Uuid id_ = Uuid::random();
  P256Key key_ = P256Key::generate();
};

/// A client without a core behind it, which no server knows yet.
inline SyncClient bare_client(std::string url, TlsConfig tls = *tls_config({})) {
  return {std::move(url), std::move(tls), std::make_shared<KeySigner>(), system_clock()};
}

/// Makes the client's device the first of a new account whose keys open nothing.
inline SyncResult<void> register_and_log_in(SyncClient& client) {
  const auto password = random_secret<32>();
  const DeviceEnroll device{client.signer().key_id(), "Bare", Platform::Linux,
                            client.signer().public_key()};
  const AccountInfo account{Uuid::random(),
                            KdfParams::for_new_account(),
                            Bytes(32),
                            Bytes(32),
                            {.n = Bytes(24), .ct = Bytes(48)}};
  TRY(upload_account(client, StandInServer::kSetupCode, account, device, password));
  TRY(password_login(client, device, password, account.account_id));
  return {};
}

}  // namespace tindrell::test
