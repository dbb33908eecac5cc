/*
 * Decides whether a pulled record may be believed, first on its own and then against the copy
 * confirmed before it. Each failed check becomes an integrity alarm naming the vault and the item.
 * An error in opening the previous copy is passed on as it is.
 */
#include "qx-sync/engine/verify.h"

#include <fmt/format.h>

namespace tindrell {

SyncResult<json::Value> verify_record(const OpenVault& vault,
                                      const std::optional<ItemRecord>& previous,
                                      const ItemRecord& pulled) {
  const auto refuse = [&](std::string_view reason) {
    return fail(SyncError::integrity_alarm(
        vault.vault_id, fmt::format("item {}: {}", to_string(pulled.item_id), reason)));
  };

  SyncResult<std::optional<json::Value>> opened = open_record(vault, pulled);
  if (!opened) return refuse("envelope does not authenticate");
  if (!*opened) {
    return refuse(pulled.deleted ? "tombstone without ciphertext (unauthenticated delete)"
                                 : "live record without ciphertext");
  }
  json::Value item = **std::move(opened);

  // The record's flag lies outside the ciphertext, so the sealed one must agree with it. A
  // plaintext without the flag counts as not deleted.
  if (json::find_bool(item, "deleted").value_or(false) != pulled.deleted) {
    return refuse("deleted flag does not match the sealed plaintext");
  }
  if (pulled.deleted && json::find_text(item, "id") != to_string(pulled.item_id)) {
    return refuse("tombstone names another item");
  }

  if (!previous) return item;
  const std::optional<json::Value> earlier = TRY(open_record(vault, *previous));
  // With seq 5 known, 6 passes and 4 is refused. Another 5 passes only if its plaintext is
  // identical, so receiving the same version twice does no harm.
  if (earlier && item_seq(item) <= item_seq(*earlier) && item != *earlier) {
    return refuse(fmt::format("server re-served an older version of the item (seq {} after seq {})",
                              item_seq(item), item_seq(*earlier)));
  }
  return item;
}

}  // namespace tindrell
