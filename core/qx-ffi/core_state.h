#pragma once

#include <memory>

#include "qx-crypto/key_tree.h"
#include "qx-ffi/account_record.h"
#include "qx-ffi/device_signer.h"
#include "qx-sync/client/platform.h"

namespace tindrell {

class SyncClient;

struct DeviceIdentity {
  std::shared_ptr<DeviceSigner> signer;
  Uuid device_id;
};

struct ThisDevice {
  std::shared_ptr<const DeviceIdentity> identity;
  std::string name;
  Platform platform;
};

/// The keys of an open vault. They are wiped when their last holder lets go, so work that began
/// before a lock may finish.
struct UnlockedSession {
  std::shared_ptr<const Keyset> keyset;
  std::shared_ptr<const SymmetricKey> primary_vault;
  /// Missing after a local unlock that was set up without it; such a session cannot log in.
  std::optional<Secret<32>> opaque_password;

  UnlockedSession(const Keyset& keys, const SymmetricKey& vault_key,
                  const std::optional<Secret<32>>& login_key)
      : keyset(std::make_shared<Keyset>(keys)),
        primary_vault(std::make_shared<SymmetricKey>(vault_key)),
        opaque_password(login_key) {}
};

/// All that an operation on the open vault needs, copied out so that it can run without the lock.
struct UnlockedView : UnlockedSession {
  AccountRecord account;
  Uuid device_id;  ///< Nil when no device is installed.

  OpenVault primary() const { return {account.account_id, account.primary_vault, *primary_vault}; }
};

struct CoreState {
  std::optional<AccountRecord> account;
  std::optional<UnlockedSession> session;
  std::optional<ServerRecord> server;
  /// This run has made the account on `server`, if only half-way: such a server is never taken
  /// back. False again whenever `server` changes.
  bool server_holds_account = false;
  std::optional<ThisDevice> device;
  /// Built on first use from `server` and `device`; dropped when either changes.
  std::shared_ptr<SyncClient> client;
};

}  // namespace tindrell
