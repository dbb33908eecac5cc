#include "qx-sync/engine/integrity.h"

#include "qx-sync/engine/merkle.h"
#include "qx-sync/engine/rows.h"

namespace tindrell {
namespace {

constexpr int kMaxPublishAttempts = 3;

/// What the next manifest must name as its predecessor; none when the row has lost the hash.
std::optional<Blake3Hash> chain_tip(const VaultRow& row) {
  return row.manifest_version == 0 ? Blake3Hash{} : row.manifest_hash;
}

/// Whether `manifest` is authentic and can follow the one that `row` records. The server keeps only
/// the newest, so across versions that this device never saw there is no link to test.
Result<ManifestBody, ManifestError> verify_successor(const Keyset& keyset, const VaultRow& row,
                                                     const Manifest& manifest) {
  const ManifestBody body = TRY(verify_manifest(keyset.sig.public_key, manifest, row.vault_id));
  const uint64_t seen = row.manifest_version;
  if (body.version < seen) return fail(ManifestError(ManifestError::Rollback, body.version, seen));
  if (body.version == seen && seen != 0 && row.manifest_hash != blake3(manifest.body)) {
    return fail(ManifestError(ManifestError::Fork, body.version));
  }
  if (body.version - seen == 1 && body.prev != chain_tip(row)) {
    return fail(ManifestError::BrokenChain);
  }
  return body;
}

/// Whether `body` signs the copies; nothing where one of them is newer than it, since a manifest
/// older than a copy says nothing about it.
std::optional<bool> signs_copies(const ManifestBody& body, std::span<const ItemRecord> copies) {
  const auto is_covered = [&](const ItemRecord& copy) {
    return copy.revision <= body.head_revision;
  };
  if (!std::ranges::all_of(copies, is_covered)) return std::nullopt;
  return item_leaves(copies) == body.items;
}

SyncResult<void> record_manifest(Store& store, const Uuid& vault_id, const Manifest& manifest) {
  return change_vault_row(store, vault_id, [&](VaultRow& row) {
    if (manifest.version <= row.manifest_version) return;
    row.manifest_version = manifest.version;
    row.manifest_hash = blake3(manifest.body);
  });
}

SyncResult<ManifestBody> next_manifest_body(const SyncContext& context, const Uuid& vault_id) {
  return context.store.transaction([&]() -> SyncResult<ManifestBody> {
    const VaultRow row = TRY(context.store.existing_vault(vault_id));
    const std::vector<ItemRecord> copies = TRY(vault_items(context.store, vault_id));
    return ManifestBody{.prev = chain_tip(row).value_or(Blake3Hash{}),
                        .items = item_leaves(copies),
                        .version = row.manifest_version + 1,
                        .vault_id = vault_id,
                        .device_id = context.device_id,
                        .created_at = context.clock.unix_now(),
                        .head_revision = row.cursor};
  });
}

}  // namespace

SyncError integrity_alarm_error(const ManifestError& error, const Uuid& vault_id) {
  return SyncError::integrity_alarm(vault_id, to_string(error));
}

SyncResult<ManifestCheck> check_manifest(const SyncContext& context, const Uuid& vault_id) {
  const auto alarm = [&](const ManifestError& error) {
    return integrity_alarm_error(error, vault_id);
  };
  const VaultRow row = TRY(context.store.existing_vault(vault_id));
  const std::optional<Manifest> manifest = TRY(get_manifest(context.client, vault_id));
  if (!manifest) {
    if (row.manifest_version != 0) return fail(alarm(ManifestError::Vanished));
    return ManifestCheck{};
  }

  const ManifestBody body = TRY(map_error(verify_successor(context.keyset, row, *manifest), alarm));
  if (body.head_revision > row.cursor) return ManifestCheck{ManifestCheck::Ahead, body};

  const std::optional<bool> signs = signs_copies(body, TRY(vault_items(context.store, vault_id)));
  if (signs && !*signs) return fail(alarm(ManifestError::RootMismatch));

  TRY(record_manifest(context.store, vault_id, *manifest));
  return ManifestCheck{ManifestCheck::Verified, body, signs.has_value()};
}

SyncResult<void> publish_manifest(const SyncContext& context, const Uuid& vault_id) {
  SyncResult<void> outcome;
  for (int attempt = 0; attempt < kMaxPublishAttempts; ++attempt) {
    const Manifest manifest =
        sign_manifest(TRY(next_manifest_body(context, vault_id)), context.keyset);
    SyncResult<void> sent = put_manifest(context.client, vault_id, manifest);
    if (sent) return record_manifest(context.store, vault_id, manifest);
    if (sent.error().kind != SyncError::VersionConflict) return sent;
    // Only another device's manifest of this version or a later one explains the refusal.
    const ManifestCheck check = TRY(check_manifest(context, vault_id));
    const bool outrun =
        check.outcome != ManifestCheck::NoManifest && check.body.version >= manifest.version;
    outcome = outrun ? SyncResult<void>{} : sent;
  }
  return outcome;
}

}  // namespace tindrell
