#pragma once

#include "desktop/src/sync/state.h"

// Everything here blocks on the network, and fails with a sentence for the user.

namespace tindrell::desktop {

/// One of the account's devices, as the page lists it.
struct DeviceRow {
  std::string device_id;
  std::string name;
  /// The display name, such as "macOS".
  std::string platform;
  bool approved = false;
  bool revoked = false;
  bool current = false;
  std::string created_at;
  std::string key_fingerprint;

  static constexpr auto json_record() {
    using json::member;
    return json::record(
        "DeviceRow", member("device_id", &DeviceRow::device_id), member("name", &DeviceRow::name),
        member("platform", &DeviceRow::platform), member("approved", &DeviceRow::approved),
        member("revoked", &DeviceRow::revoked), member("current", &DeviceRow::current),
        member("created_at", &DeviceRow::created_at),
        member("key_fingerprint", &DeviceRow::key_fingerprint));
  }
};

/// One whole sync, with its start and its outcome published in the status. Overlapping calls take
/// turns. A device that waits for approval is no failure; the status says so.
Result<SyncStatus> run_sync(SyncState& sync);

/// The account's devices. Updates the count of those that wait for approval.
Result<std::vector<DeviceRow>> refresh_devices(SyncState& sync);

/// Syncs shortly after every wake-up, and every quarter of an hour, until `stop` is requested.
void sync_loop(SyncState& sync, const std::stop_token& stop);

}  // namespace tindrell::desktop
