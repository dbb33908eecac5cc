/*
 * Runs update checks, on a timer or on request, and keeps their outcome for the page. Both ways go
 * through `check_update`, which asks the server, records the findings, takes a snapshot and emits
 * it if there is an update.
 */
#include "desktop/src/updates/checks.h"

#include "desktop/src/updates/updater.h"

namespace tindrell::desktop {
namespace {

constexpr std::chrono::seconds kFirstCheckDelay{60};
constexpr std::chrono::hours kCheckInterval{24};

// A check that finds no update clears the former offer; a failed one leaves it in place.
void record(App& app, const Result<std::optional<Update>>& found) {
  const auto findings = app.updates.findings.lock();
  findings->checked_at = app.clock.unix_now();
  if (found) {
    findings->offered = *found;
    findings->last_error.reset();
  } else {
    findings->last_error = "Couldn't check for updates: " + found.error();
  }
}

void update_task(App& app, Clock::Duration due, const std::stop_token& stop) {
  while (app.clock.sleep_until(due, stop)) {
    // Set before the check, so that a slow one does not push back the next.
    due = app.clock.monotonic() + kCheckInterval;
    // The setting is read at each due time, so the loop goes on while checks are off.
    if (app.updates.check_updates) check_update(app);
  }
}

}  // namespace

UpdateStatus update_status_snapshot(const App& app) {
  const auto findings = app.updates.findings.lock();
  UpdateStatus status{.current = app.update_source.current_version,
                      .automatic = app.updates.check_updates,
                      .checked_at = findings->checked_at,
                      .last_error = findings->last_error};
  if (findings->offered) {
    status.available = findings->offered->version;
    status.notes = findings->offered->notes;
  }
  return status;
}

UpdateStatus check_update(App& app) {
  const Result<std::optional<Update>> found =
      find_update(app.update_source, app.tasks.stop_token());
  record(app, found);
  UpdateStatus status = update_status_snapshot(app);
  if (found && *found) app.emit("update-available", status);
  return status;
}

Result<void> spawn_update_task(App& app) {
  const Clock::Duration due = app.clock.monotonic() + kFirstCheckDelay;
  // The task group supplies the stop token as the last argument.
  return app.tasks.spawn("updates", std::bind_front(update_task, std::ref(app), due));
}

}  // namespace tindrell::desktop
