#pragma once

#include "qx-sync/engine/context.h"

namespace tindrell {

/// Sends the vault's pending changes. Where another device was first, it pulls, merges and sends
/// again; what still conflicts after a few passes waits for the next sync, which is no error.
SyncResult<void> push_changes(const SyncContext& context, const OpenVault& vault,
                              SyncReport& report);

}  // namespace tindrell
