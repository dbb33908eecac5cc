#pragma once

#include "desktop/src/app.h"

namespace tindrell::desktop {

/// Finds out in the background whether Hello can be used on this computer.
void spawn_hello_check(App& app);

// These answer false when the user dismissed the prompt.

Result<bool, HelloError> set_hello(App& app, bool enabled);
Result<bool, HelloError> hello_unlock(App& app);

}  // namespace tindrell::desktop
