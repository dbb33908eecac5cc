#pragma once

#include "qx-sync/engine/context.h"

namespace tindrell {

/// Sends the vault's pending changes. Where another device was first, it pulls, merges and sends
/// again. A row that the server refuses holds back none of the others: it stays pending for the
/// next sync, as does what is still in conflict after a few passes, and the first refusal is the
/// error.
SyncResult<void> push_changes(const SyncContext& context, const OpenVault& vault,
                              SyncReport& report);

}  // namespace tindrell
