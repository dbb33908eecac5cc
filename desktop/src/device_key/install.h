#pragma once

#include "desktop/src/sync/state.h"
#include "platform/data_protection.h"

namespace tindrell::desktop {

/// Opens or makes this device's key and gives it to the core. A failure only turns sync off.
KeyStatus install_device_key(Core& core, const std::filesystem::path& data_dir,
                             platform::DataProtection& data_protection);

}  // namespace tindrell::desktop
