#pragma once

#include "platform/environment.h"

namespace tindrell::platform {

/// Where the keys that belong to this user and this computer are kept. It may not exist yet.
inline Result<std::filesystem::path> keys_folder() {
  return TRY(state_folder()) / "tindrell";
}

}  // namespace tindrell::platform
