#pragma once

#include "desktop/src/app.h"

namespace tindrell::desktop {

/// Starts the task that locks the vault when the computer has slept, the screen is locked or the
/// user has been idle for `App::idle_minutes`.
Result<void> spawn_autolock(App& app);

}  // namespace tindrell::desktop
