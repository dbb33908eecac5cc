#pragma once

#include "qx-sync/engine/context.h"

namespace tindrell {

/// Verifies a pulled record and stores it, or reconciles it with a change not pushed yet: an edit
/// outlives a deletion, two edits are merged, and the loser of a conflict goes to the history.
/// A record that this device holds already is ignored. The caller has a transaction open.
SyncResult<void> apply_record(const SyncContext& context, const OpenVault& vault,
                              const ItemRecord& pulled, SyncReport& report);

}  // namespace tindrell
