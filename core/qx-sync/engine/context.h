#pragma once

#include "qx-base/clock.h"
#include "qx-sync/engine/records.h"

namespace tindrell {

class SyncClient;

/// What one sync works with.
struct SyncContext {
  SyncClient& client;
  Store& store;
  const Keyset& keyset;
  Uuid device_id;
  const Clock& clock;

  Stamp stamp() const { return {device_id, clock.unix_now()}; }
};

/// What one sync did.
struct SyncReport {
  /// Items kept alive because one device edited what another deleted.
  std::vector<Uuid> restored;
  /// Vaults on the server that nothing proves to be this account's.
  std::vector<Uuid> skipped_vaults;
  uint32_t pulled = 0;
  uint32_t pushed = 0;
  uint32_t merged = 0;
  uint32_t vaults_synced = 0;
};

}  // namespace tindrell
