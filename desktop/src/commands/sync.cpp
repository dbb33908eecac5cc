/*
 * Connects the sync commands and the background loop to the one `SyncState` of the program.
 */
#include "desktop/src/commands/sync.h"

#include "desktop/src/sync/run.h"

namespace tindrell::desktop {

Result<void> spawn_sync_loop(App& app) {
  // `std::ref` keeps `bind_front` from copying the state.
  return app.tasks.spawn("sync", std::bind_front(sync_loop, std::ref(*app.sync)));
}

SyncStatus sync_status(App& app) {
  return sync_status_snapshot(*app.sync);
}

Result<SyncStatus> sync_now(App& app) {
  return run_sync(*app.sync);
}

}  // namespace tindrell::desktop
