#pragma once

#include "qx-sync/engine/context.h"

namespace tindrell {

/// Sends the vault's pending changes. Where another device was first, it pulls, merges and sends
/// again. What is still refused after a few passes stays pending for the next sync, and the last
/// refusal is the error.
SyncResult<void> push_changes(const SyncContext& context, const OpenVault& vault,
                              SyncReport& report);

}  // namespace tindrell
