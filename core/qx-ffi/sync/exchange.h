#pragma once

#include "qx-ffi/core.h"
#include "qx-sync/engine/context.h"

namespace tindrell {

/// Syncs every vault of the unlocked account, logging in once if the server asks for it.
/// Overlapping calls take turns. What it did is added to `report`, also when it then fails.
CoreResult<void> sync_account(Core& core, SyncReport& report);

}  // namespace tindrell
