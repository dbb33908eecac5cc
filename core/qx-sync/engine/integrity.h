#pragma once

#include "qx-sync/engine/context.h"
#include "qx-sync/engine/manifest.h"

// Holds the server to the chain of manifests that the account's devices have signed.

namespace tindrell {

struct ManifestCheck {
  enum Outcome {
    /// The server has none, and never had one.
    NoManifest,
    Verified,
    /// It describes changes not pulled yet, so the items could not be compared with it.
    Ahead,
  };

  Outcome outcome = NoManifest;
  ManifestBody body;
  /// Whether the manifest signs the items as this device held them when it was checked.
  bool signs_copies = false;
};

SyncError integrity_alarm_error(const ManifestError& error, const Uuid& vault_id);

/// Compares the server's manifest with the one seen last and with the items pulled, and records it
/// when it passes. Every contradiction is an integrity alarm.
SyncResult<ManifestCheck> check_manifest(const SyncContext& context, const Uuid& vault_id);

/// Signs the vault's items as of its cursor, which a pull must just have moved. Losing the race to
/// other devices several times over is no error: their manifests serve as well. A refusal that no
/// manifest of the same version or a later one explains is the error once the attempts run out.
SyncResult<void> publish_manifest(const SyncContext& context, const Uuid& vault_id);

}  // namespace tindrell
