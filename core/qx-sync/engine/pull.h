#pragma once

#include "qx-sync/engine/context.h"

namespace tindrell {

/// Applies the server's changes from the vault's cursor on. The cursor moves with each whole page;
/// records applied before an error stay, and are ignored when the page comes again.
SyncResult<void> pull_changes(const SyncContext& context, const OpenVault& vault,
                              SyncReport& report);

}  // namespace tindrell
