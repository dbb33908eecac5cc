#pragma once

#include "qx-sync/client/client.h"
#include "qx-sync/item_record.h"

// The calls on vaults, their items and their manifests. Answers are decoded and nothing more:
// whether to believe them is for the sync engine to judge.

namespace tindrell {

struct Vault {
  Uuid vault_id;
  Envelope sealed_key;
  uint64_t head_revision = 0;
  std::optional<Envelope> meta;

  static constexpr auto json_record() {
    return json::record("Vault", json::member("vault_id", &Vault::vault_id),
                        json::member("head_revision", &Vault::head_revision),
                        json::member("sealed_key", &Vault::sealed_key),
                        json::member("meta", &Vault::meta).omit_empty());
  }
};

/// One page of a vault's changes.
struct Changes {
  uint64_t head_revision = 0;
  std::vector<ItemRecord> items;
  bool more = false;

  static constexpr auto json_record() {
    return json::record("Changes", json::member("head_revision", &Changes::head_revision),
                        json::member("items", &Changes::items),
                        json::member("more", &Changes::more));
  }
};

/// A signed manifest as it travels. See engine/manifest.h for its body.
struct Manifest {
  uint64_t version = 0;
  Bytes body;
  Bytes signature;

  static constexpr auto json_record() {
    return json::record("Manifest", json::member("version", &Manifest::version),
                        json::member("body", &Manifest::body),
                        json::member("signature", &Manifest::signature));
  }
};

struct ItemWrite {
  Envelope wrapped_item_key;
  Envelope payload;
  /// Travels as the request's method. The payload is then the sealed tombstone.
  bool deleted = false;

  static constexpr auto json_record() {
    return json::record("ItemWrite", json::member("wrapped_item_key", &ItemWrite::wrapped_item_key),
                        json::member("payload", &ItemWrite::payload));
  }
};

SyncResult<std::vector<Vault>> list_vaults(SyncClient& client);
/// `VersionConflict` when the server has the vault already.
SyncResult<void> create_vault(SyncClient& client, const Vault& vault);

/// At most `limit` of the records with a revision above `since`.
SyncResult<Changes> get_changes(SyncClient& client, const Uuid& vault_id, uint64_t since,
                                uint32_t limit);
/// `RevisionConflict` unless the server's copy is at `base_revision`, which is 0 for a new item.
SyncResult<ItemRecord> put_item(SyncClient& client, const Uuid& vault_id, const Uuid& item_id,
                                const ItemWrite& item, uint64_t base_revision);

/// None when the server says that the vault has no manifest.
SyncResult<std::optional<Manifest>> get_manifest(SyncClient& client, const Uuid& vault_id);
SyncResult<void> put_manifest(SyncClient& client, const Uuid& vault_id, const Manifest& manifest);

}  // namespace tindrell
