#pragma once

#include "desktop/src/app.h"

namespace tindrell::desktop {

/// Starts the background sync.
Result<void> spawn_sync_loop(App& app);

SyncStatus sync_status(App& app);

Result<SyncStatus> sync_now(App& app);

}  // namespace tindrell::desktop
