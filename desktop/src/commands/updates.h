#pragma once

#include "desktop/src/updates/checks.h"

namespace tindrell::desktop {

/// The switch stays in force even when it cannot be stored.
Result<void> set_update_checks(App& app, bool enabled);

/// Installs the update that the last check found, if the server still offers it, and ends the
/// program. The vault is locked only once the package has been verified.
Result<void> install_update(App& app);

}  // namespace tindrell::desktop
