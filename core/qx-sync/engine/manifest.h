#pragma once

#include "qx-crypto/blake3.h"
#include "qx-crypto/key_tree.h"
#include "qx-sync/client/vaults.h"

// A vault's manifest: what the account's devices, and not the server, say that the vault holds.

namespace tindrell {

struct ManifestBody {
  /// The hash of the previous manifest's body; all zeros in the first.
  Blake3Hash prev{};
  /// The Merkle root of the items as they were at `head_revision`.
  Blake3Hash items{};
  uint64_t version = 0;
  Uuid vault_id;
  Uuid device_id;
  uint64_t created_at = 0;
  uint64_t head_revision = 0;

  bool operator==(const ManifestBody&) const = default;
};

struct ManifestError {
  enum Kind {
    BadShape,
    BadSignature,
    OtherVault,
    Rollback,
    Fork,
    BrokenChain,
    RootMismatch,
    Vanished,
  };

  ManifestError(Kind kind, uint64_t received = 0, uint64_t recorded = 0)
      : kind(kind), received(received), recorded(recorded) {}

  Kind kind;
  /// The versions that `Rollback` and `Fork` speak of.
  uint64_t received;
  uint64_t recorded;
};

std::string to_string(const ManifestError& error);

/// Canonical CBOR.
Bytes encode_manifest_body(const ManifestBody& body);

Manifest sign_manifest(const ManifestBody& body, const Keyset& keyset);

/// Checks the manifest by itself: signature first, then encoding, vault and version.
Result<ManifestBody, ManifestError> verify_manifest(const PublicKey& public_key,
                                                    const Manifest& manifest, const Uuid& vault_id);

}  // namespace tindrell
