#pragma once

#include <functional>

#include "desktop/src/sync/status.h"
#include "desktop/src/sync/wake_signal.h"
#include "qx-ffi/core.h"
#include "qx-ffi/onboarding/pending_setup.h"

namespace tindrell::desktop {

/// How start-up fared with this device's key.
struct KeyStatus {
  /// Why the key could not be loaded. Sync is then off for the whole run.
  std::optional<std::string> unavailable;
  std::optional<std::string> storage;
  std::optional<std::string> warning;
};

/// The server settings as they were before `set_server`, in the core and in the status.
struct ReplacedServer {
  std::optional<ServerRecord> record;
  std::optional<std::string> url;
  std::vector<std::string> pins;
  /// Said of the server that was replaced, and of no other.
  std::optional<std::string> last_error;
};

/// The server settings that a Connect is trying, while they are still on trial.
struct ServerTrial {
  /// What the last `set_server` replaced, until `put_back_server` puts it back or a sync with the
  /// new settings keeps them.
  std::optional<ReplacedServer> replaced;
  /// Counts the changes of the server settings, so that a sync that ran with earlier ones proves
  /// nothing about the present ones.
  uint64_t changes = 0;
};

/// What the background sync, the sync commands and onboarding share for the whole run.
struct SyncState {
  /// Sends a status to the page. Called from any thread, with no lock held.
  using Events = std::function<void(const SyncStatus&)>;

  SyncState(std::filesystem::path folder, Core& vault, Clock& time, Events sink, Saved saved,
            KeyStatus key);

  const std::filesystem::path data_dir;
  const std::optional<std::string> unavailable;
  Core& core;
  Clock& clock;
  const Events events;

  /// Changed only through `publish_status`.
  Guarded<SyncStatus> status;
  /// The setup code that waits for the master password.
  Guarded<std::optional<PendingSetup>> pending_setup;
  /// The id of the enrollment ticket that this device has yet to withdraw.
  Guarded<std::optional<Uuid>> pending_ticket;
  Guarded<ServerTrial> server_trial;
  WakeSignal wake;
};

/// Asks the background sync to run soon.
void wake_sync(SyncState& sync);

/// Fails with "Sync is unavailable: ..." when this device has no key.
Result<void> require_available(const SyncState& sync);

/// Changes the status, saves it and sends it to the page. `change` runs under the status lock.
void publish_status(SyncState& sync, const std::function<void(SyncStatus&)>& change);

SyncStatus sync_status_snapshot(const SyncState& sync);

/// The fingerprint of this device's present key, for `SyncStatus::device_fingerprint`.
std::optional<std::string> current_fingerprint(Core& core);

/// A typed address without the white space around it and the slashes at its end.
std::string tidy_server_url(std::string_view typed);

/// Points the core and the status at a server. A failure changes neither.
Result<void> set_server(SyncState& sync, std::string_view url, std::vector<std::string> pins);

/// Puts back the server settings that the last `set_server` replaced, in the core, the status and
/// sync.json, so that a connection that failed leaves them as they were. Refused, and then nothing
/// changes, once the account has been made on the server that replaced them.
Result<void> put_back_server(SyncState& sync);

/// The settings of which `server_trial` counted `changes` have synced: a later `put_back_server`
/// keeps them. Does nothing once they have changed again.
void keep_server(SyncState& sync, uint64_t changes);

/// Points the core and the status at no server, and drops a join or a setup code that waits. For
/// a vault that is made on this computer only, after a setup that stored a server was abandoned.
Result<void> clear_server(SyncState& sync);

/// The pins in a text that separates them by commas or white space.
std::vector<std::string> split_pins(std::string_view text);

}  // namespace tindrell::desktop
