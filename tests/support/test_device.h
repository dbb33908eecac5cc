#pragma once

#include "qx-crypto/p256.h"
#include "qx-ffi/sync/sign_in.h"
#include "tests/support/stand_in_server.h"
#include "tests/support/test_vault.h"

namespace tindrell::test {

inline constexpr std::string_view kEmail = "ada@example.com";

/// A device key that lives in memory.
class SoftwareSigner : public DeviceSigner {
 public:
  std::string device_id() const override { return to_string(identity_.lock()->id); }
  Bytes public_key() const override { return to_bytes(identity_.lock()->key.public_key()); }
  CoreResult<ByteArray<64>> sign(ByteView message) override {
    return identity_.lock()->key.sign(message);
  }
  CoreResult<void> reset() override {
    *identity_.lock() = Identity();
    return {};
  }

 private:
  struct Identity {
    Uuid id = Uuid::random();
    P256Key key = P256Key::generate();
  };

  Guarded<Identity> identity_{Identity()};
};

/// A vault with a device key and a server address, and no account yet.
///
///     StandInServer server;
///     TestDevice first(server), second(server);
///     first.register_new_account();
///     second.join(first);
struct TestDevice : TestVault {
  explicit TestDevice(const StandInServer& server, std::string name = "Test device");

  /// As after a restart of the program, with the same device key.
  void reopen();
  /// Creates an account, and registers it as the server's first.
  void register_new_account();
  /// Signs in to the account of `approver` with a ticket from it. Nothing is synced yet.
  void join(TestDevice& approver);

  /// What another device needs to sign in to this one's account, without a ticket.
  SignIn credentials() const;
  std::shared_ptr<SyncClient> client() const { return must(sync_client(*core)); }
  std::string id() const { return signer->device_id(); }

  std::string name;
  std::shared_ptr<SoftwareSigner> signer = std::make_shared<SoftwareSigner>();
};

}  // namespace tindrell::test
