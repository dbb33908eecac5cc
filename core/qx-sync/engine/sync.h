#pragma once

#include "qx-sync/engine/context.h"

namespace tindrell {

/// One pass over all of the account's vaults: pull, check the manifest, push, publish. It needs a
/// session and never logs in. What it did is added to `report`, also when it then fails.
///
/// An integrity alarm stops that vault for good while the others go on, and is the result of this
/// and every later pass. Any other error ends the pass at once and costs no local change.
SyncResult<void> sync_vaults(const SyncContext& context, SyncReport& report);

}  // namespace tindrell
