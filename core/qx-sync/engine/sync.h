#pragma once

#include "qx-sync/engine/context.h"

namespace tindrell {

/// One pass over all of the account's vaults: pull, check the manifest, push, publish. It needs a
/// session and never logs in. What it did is added to `report`, also when it then fails.
///
/// A vault or an item that fails holds back none of the others, and the pass fails at the end with
/// the first integrity alarm, or else with the first failure. An alarm stops that vault for good,
/// and every later pass reports it again. An error that ends the exchange, such as a lost
/// connection, ends the pass at once. No error costs a local change.
SyncResult<void> sync_vaults(const SyncContext& context, SyncReport& report);

}  // namespace tindrell
