#pragma once

#include "qx-ffi/core.h"
#include "qx-sync/client/devices.h"

// The devices of the account. None of these needs the vault to be unlocked.

namespace tindrell {

struct DeviceRow {
  std::string device_id;
  std::string name;
  Platform platform{};
  bool approved = false;
  bool revoked = false;
  bool current = false;
  std::string created_at;
  std::string key_fingerprint;
};

/// In the server's order.
CoreResult<std::vector<DeviceRow>> fetch_devices(Core& core);
CoreResult<void> approve_device(Core& core, std::string_view device_id);
CoreResult<void> delete_device(Core& core, std::string_view device_id);

}  // namespace tindrell
