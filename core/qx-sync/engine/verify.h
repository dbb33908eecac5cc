#pragma once

#include "qx-sync/engine/records.h"

namespace tindrell {

/// Raises the integrity alarm unless one of the account's devices sealed `pulled` as what it claims
/// to be, and not before `previous`, the copy that the server confirmed last. Gives the plaintext.
SyncResult<json::Value> verify_record(const OpenVault& vault,
                                      const std::optional<ItemRecord>& previous,
                                      const ItemRecord& pulled);

}  // namespace tindrell
