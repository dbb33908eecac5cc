/*
 * Lets the page list and answer the pairing, save and passkey requests that the bridge holds. Most
 * commands pass straight to the bridge. Accepting a save or a passkey also wakes sync, and
 * accepting a passkey first checks the master password.
 */
#include "desktop/src/commands/browser.h"

#include "qx-ffi/bridge/pairing.h"
#include "qx-ffi/bridge/passkey_approval.h"
#include "qx-ffi/bridge/saves.h"

namespace tindrell::desktop {
namespace {

Result<void> verify_user(const App& app, std::string_view master_password) {
  return map_error(app.vault->verify_master_password(master_password), [](const CoreError& error) {
    return error.kind == CoreError::BadCredentials ? "Wrong master password." : to_string(error);
  });
}

}  // namespace

std::optional<PairingRequest> pending_pairing(App& app) {
  // The argument is the bridge state, not the `App`, so this picks the bridge's overload and does
  // not call itself.
  return pending_pairing(app.bridge);
}

Result<void> resolve_pairing(App& app, std::string_view id, bool accept) {
  return resolve_pairing(app.bridge, id, accept);
}

std::vector<PairedBrowser> list_pairings(App& app) {
  std::vector<PairedBrowser> rows;
  for (const StoredPairing& each : app.bridge.pairings.list_pairings()) {
    // Copied field by field so that the pairing's key does not reach the page.
    rows.push_back({each.id, each.name, each.caller, each.words, each.created_at});
  }
  return rows;
}

Result<void> revoke_pairing(App& app, std::string_view id) {
  return app.bridge.pairings.revoke_pairing(id);
}

std::vector<SaveRequest> pending_saves(App& app) {
  return pending_saves(app.bridge);
}

Result<void> resolve_save(App& app, std::string_view id, bool accept) {
  TRY(resolve_save(app.bridge, id, accept));
  if (accept) wake_sync(*app.sync);
  return {};
}

std::vector<PasskeyRequest> pending_passkeys(App& app) {
  return pending_passkeys(app.bridge);
}

Result<void> resolve_passkey(App& app, std::string_view id, bool accept,
                             std::optional<std::string_view> credential_id,
                             std::optional<std::string_view> master_password) {
  // A missing password is checked as an empty one, so leaving it out does not skip the check. On
  // failure the request is not settled, and the user can try again. Declining needs no password.
  if (accept) TRY(verify_user(app, master_password.value_or("")));
  TRY(settle_passkey(app.bridge, id, accept, credential_id));
  app.touch();
  if (accept) wake_sync(*app.sync);
  return {};
}

}  // namespace tindrell::desktop
