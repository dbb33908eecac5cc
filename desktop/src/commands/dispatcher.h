#pragma once

#include "desktop/src/app.h"

namespace tindrell::desktop {

/// The page's one door into the program. Answers `invoke` exactly once: an inline command before it
/// returns, a task when that ends. Call it from one thread, and never the window's.
void invoke_handler(App& app, platform::Invoke invoke);

}  // namespace tindrell::desktop
