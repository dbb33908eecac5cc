#pragma once

#include <filesystem>

#include "qx-base/json.h"

namespace tindrell::desktop {

/// The members of the status that survive a restart, as sync.json holds them.
struct Saved {
  std::optional<std::string> server_url;
  std::vector<std::string> pins;
  std::optional<uint64_t> last_sync_at;
  /// The sentence of the last alarm, until a sync succeeds.
  std::optional<std::string> integrity_alarm;

  static constexpr auto json_record() {
    return json::record("Saved", json::member("server_url", &Saved::server_url),
                        json::member("pins", &Saved::pins).or_default(),
                        json::member("last_sync_at", &Saved::last_sync_at),
                        json::member("integrity_alarm", &Saved::integrity_alarm));
  }
};

/// What the page shows about syncing.
struct SyncStatus {
  std::optional<std::string> server_url;
  std::vector<std::string> pins;
  bool logged_in = false;
  bool syncing = false;
  std::optional<uint64_t> last_sync_at;
  std::optional<std::string> last_error;
  bool pending_approval = false;
  /// Other devices that wait for approval.
  uint32_t pending_devices = 0;
  std::optional<std::string> integrity_alarm;
  std::optional<std::string> device_fingerprint;
  std::optional<std::string> key_storage;
  std::optional<std::string> key_warning;
  /// Items that the last successful sync kept alive across a deletion.
  uint32_t restored_items = 0;
  /// Grows with every sync that may have changed an item; the page then reloads its list.
  uint64_t changes = 0;

  static constexpr auto json_record() {
    using json::member;
    return json::record(
        "SyncStatus", member("server_url", &SyncStatus::server_url),
        member("pins", &SyncStatus::pins), member("logged_in", &SyncStatus::logged_in),
        member("syncing", &SyncStatus::syncing), member("last_sync_at", &SyncStatus::last_sync_at),
        member("last_error", &SyncStatus::last_error),
        member("pending_approval", &SyncStatus::pending_approval),
        member("pending_devices", &SyncStatus::pending_devices),
        member("integrity_alarm", &SyncStatus::integrity_alarm),
        member("device_fingerprint", &SyncStatus::device_fingerprint),
        member("key_storage", &SyncStatus::key_storage),
        member("key_warning", &SyncStatus::key_warning),
        member("restored_items", &SyncStatus::restored_items),
        member("changes", &SyncStatus::changes));
  }
};

/// The defaults when sync.json is missing or damaged.
Saved load_saved(const std::filesystem::path& data_dir);

/// A failure is logged and otherwise ignored.
void write_saved(const std::filesystem::path& data_dir, const SyncStatus& status);

}  // namespace tindrell::desktop
