#pragma once

#include <atomic>
#include <filesystem>

#include "desktop/src/browser_integration.h"
#include "desktop/src/hello/hello.h"
#include "desktop/src/sync/state.h"
#include "desktop/src/task_group.h"
#include "desktop/src/updates/source.h"
#include "desktop/src/updates/state.h"
#include "platform/clipboard.h"
#include "platform/data_protection.h"
#include "platform/isolation.h"
#include "platform/pin_prompt.h"
#include "platform/session_monitor.h"
#include "platform/shell.h"
#include "qx-base/clock.h"
#include "qx-base/json.h"
#include "qx-ffi/bridge/server.h"
#include "qx-ffi/core.h"

namespace tindrell::desktop {

/// What the program needs of the world around it. What it refers to outlives the `App`.
struct Services {
  Clock& clock;
  platform::Shell& shell;
  platform::Clipboard& clipboard;
  platform::SessionMonitor& session;
  platform::DataProtection& data_protection;
  platform::PinPrompt& pin_prompt;
  platform::IsolatedWork& file_reader;
  UpdateSource update_source = built_in_update_source();
};

/// The state of the running program. Start-up fills it in before the first command comes; from then
/// on a member either stays as it is or guards itself.
struct App : Services {
  App(const Services& services, std::filesystem::path folder, std::shared_ptr<Core> core)
      : Services(services), data_dir(std::move(folder)), vault(std::move(core)) {}
  /// Cuts the requests to the sync server short, so that no task keeps the program from ending.
  ~App() { vault->stop_requests(); }

  /// Notes that the user is there.
  void touch() { last_activity = clock.unix_now(); }

  /// Sends an event to the page.
  template <class Payload>
  void emit(std::string_view event, const Payload& payload) {
    shell.emit(event, json::write(payload));
  }

  const std::filesystem::path data_dir;
  const std::shared_ptr<Core> vault;

  /// Unix seconds. Auto-lock falls back on it when the desktop cannot tell the idle time.
  std::atomic<uint64_t> last_activity = 0;
  std::atomic<uint64_t> idle_minutes = 0;
  Hello hello{data_dir, *vault, clock, platform::make_key_credential_manager(pin_prompt)};
  UpdateState updates;
  std::unique_ptr<SyncState> sync;

  AppBridgeEvents bridge_events{*this};
  BridgeState bridge{*vault, clock, bridge_events, {data_dir / "pairings.json", data_protection}};
  /// Null when browser integration is off; `ipc_error` then says why.
  std::unique_ptr<IpcServer> ipc_server;
  std::optional<std::string> ipc_error;

  /// Last, so that every task has ended before anything that it uses is destroyed.
  TaskGroup tasks;
};

/// Counts a long command as the user's activity when it ends, however it ends. Without this, a
/// vault that the command unlocked could be locked again at once for idleness.
class Activity {
 public:
  explicit Activity(App& app) : app_(app) {}
  Activity(const Activity&) = delete;
  Activity& operator=(const Activity&) = delete;
  ~Activity() { app_.touch(); }

 private:
  App& app_;
};

}  // namespace tindrell::desktop
