#pragma once

#include "qx-ffi/core.h"
#include "qx-sync/client/devices.h"

// Who this device is to the sync server. Each call fails with `NotConfigured` without a device key.

namespace tindrell {

CoreResult<DeviceEnroll> device_enroll(Core& core);
CoreResult<std::string> device_fingerprint(Core& core);

/// For a device that the server has revoked: a new key and id, no session, and no logging in again
/// until the master password has been typed.
CoreResult<void> reset_device_identity(Core& core);

/// The result of a server call in the core's terms. `DeviceRevoked` resets the identity first.
template <class T>
CoreResult<T> reset_if_revoked(Core& core, SyncResult<T> result) {
  if (!result && result.error().kind == SyncError::DeviceRevoked) TRY(reset_device_identity(core));
  return map_error(std::move(result), [](const SyncError& error) { return CoreError(error); });
}

}  // namespace tindrell
