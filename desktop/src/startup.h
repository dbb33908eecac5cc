#pragma once

#include "desktop/src/app.h"

namespace tindrell::desktop {

/// `TINDRELL_DATA_DIR`, or else the program's own folder in the user's data folder.
Result<std::filesystem::path> find_data_dir();

/// Opens everything in `data_dir`, which is created if need be, starts the background tasks and
/// puts up the tray. The error is a message for the user, after which the program should end.
/// Destroying the `App` stops every task and waits for it.
Result<std::unique_ptr<App>> setup_app(const Services& services,
                                       const std::filesystem::path& data_dir);

}  // namespace tindrell::desktop
