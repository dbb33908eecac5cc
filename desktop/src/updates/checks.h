#pragma once

#include "desktop/src/app.h"

namespace tindrell::desktop {

/// What the page shows about updates.
struct UpdateStatus {
  bool supported = true;
  std::string current;
  std::optional<std::string> available;
  std::optional<std::string> notes;
  bool automatic = true;
  std::optional<uint64_t> checked_at;
  std::optional<std::string> last_error;

  static constexpr auto json_record() {
    using json::member;
    return json::record(
        "UpdateStatus", member("supported", &UpdateStatus::supported),
        member("current", &UpdateStatus::current), member("available", &UpdateStatus::available),
        member("notes", &UpdateStatus::notes), member("automatic", &UpdateStatus::automatic),
        member("checked_at", &UpdateStatus::checked_at),
        member("last_error", &UpdateStatus::last_error));
  }
};

UpdateStatus update_status_snapshot(const App& app);

/// Asks the server now, and announces an update to the page. A failure is part of the status.
UpdateStatus check_update(App& app);

/// Starts the task that checks a minute from now and then once a day, while checks are on.
Result<void> spawn_update_task(App& app);

}  // namespace tindrell::desktop
