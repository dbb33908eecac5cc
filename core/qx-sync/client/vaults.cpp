/*
 * Turns operations on vaults into HTTP calls of a `SyncClient`, which does the sending and
 * decoding. Writes carry their record as a JSON body, and errors pass through unchanged except for
 * a manifest that is not found.
 */
#include "qx-sync/client/vaults.h"

#include <fmt/format.h>

namespace tindrell {
namespace {

// `rest` is inserted as it stands, without escaping, so it may carry a query:
// "changes?since=5&limit=100" asks for the changes after revision 5.
std::string vault_path(const Uuid& vault_id, std::string_view rest) {
  return fmt::format("/v1/vaults/{}/{}", to_string(vault_id), rest);
}

}  // namespace

SyncResult<std::vector<Vault>> list_vaults(SyncClient& client) {
  return client.call<std::vector<Vault>>({.path = "/v1/vaults"});
}

SyncResult<void> create_vault(SyncClient& client, const Vault& vault) {
  return client.send_empty(
      {.method = HttpMethod::Post, .path = "/v1/vaults", .body = json::write_secret(vault)});
}

SyncResult<Changes> get_changes(SyncClient& client, const Uuid& vault_id, uint64_t since,
                                uint32_t limit) {
  return client.call<Changes>(
      {.path = vault_path(vault_id, fmt::format("changes?since={}&limit={}", since, limit))});
}

// The body leaves `deleted` out, so the method alone tells a deletion from an edit; a DELETE still
// carries the tombstone as its body. `base_revision` goes along as the if-match condition.
SyncResult<ItemRecord> put_item(SyncClient& client, const Uuid& vault_id, const Uuid& item_id,
                                const ItemWrite& item, uint64_t base_revision) {
  return client.call<ItemRecord>({.method = item.deleted ? HttpMethod::Delete : HttpMethod::Put,
                                  .path = vault_path(vault_id, "items/" + to_string(item_id)),
                                  .body = json::write_secret(item),
                                  .if_match = base_revision});
}

SyncResult<std::optional<Manifest>> get_manifest(SyncClient& client, const Uuid& vault_id) {
  SyncResult<Manifest> manifest = client.call<Manifest>({.path = vault_path(vault_id, "manifest")});
  // Only this kind of error means no manifest. Others must stay errors, or a failed connection
  // would look like a vault without one.
  if (!manifest && manifest.error().kind == SyncError::NotFound) return std::nullopt;
  return TRY(std::move(manifest));
}

SyncResult<void> put_manifest(SyncClient& client, const Uuid& vault_id, const Manifest& manifest) {
  return client.send_empty({.method = HttpMethod::Put,
                            .path = vault_path(vault_id, "manifest"),
                            .body = json::write_secret(manifest)});
}

}  // namespace tindrell
