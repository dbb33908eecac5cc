#include "desktop/src/commands/sync.h"

#include "desktop/src/sync/run.h"

namespace tindrell::desktop {

Result<void> spawn_sync_loop(App& app) {
  return app.tasks.spawn("sync", [&app](const std::stop_token& stop) {
    const std::stop_callback end_requests(stop, [&app] { app.vault->stop_requests(); });
    sync_loop(*app.sync, stop);
    // The loop can see the stop, and end, before the callback has had its turn.
    app.vault->stop_requests();
  });
}

SyncStatus sync_status(App& app) {
  return sync_status_snapshot(*app.sync);
}

Result<SyncStatus> sync_now(App& app) {
  return run_sync(*app.sync);
}

}  // namespace tindrell::desktop
