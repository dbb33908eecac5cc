#pragma once

#include "desktop/src/app.h"

// The commands that show and answer what a browser asks for.

namespace tindrell::desktop {

/// A stored pairing without its key.
struct PairedBrowser {
  std::string id;
  std::string name;
  std::string caller;
  std::vector<std::string> words;
  uint64_t created_at = 0;

  static constexpr auto json_record() {
    using json::member;
    return json::record(
        "PairedBrowser", member("id", &PairedBrowser::id), member("name", &PairedBrowser::name),
        member("caller", &PairedBrowser::caller), member("words", &PairedBrowser::words),
        member("created_at", &PairedBrowser::created_at));
  }
};

std::optional<PairingRequest> pending_pairing(App& app);
Result<void> resolve_pairing(App& app, std::string_view id, bool accept);
std::vector<PairedBrowser> list_pairings(App& app);
/// Also ends the sessions that the browser has open.
Result<void> revoke_pairing(App& app, std::string_view id);

std::vector<SaveRequest> pending_saves(App& app);
Result<void> resolve_save(App& app, std::string_view id, bool accept);

std::vector<PasskeyRequest> pending_passkeys(App& app);
/// Accepting takes the master password every time: the site is told that the user was verified.
Result<void> resolve_passkey(App& app, std::string_view id, bool accept,
                             std::optional<std::string_view> credential_id,
                             std::optional<std::string_view> master_password);

}  // namespace tindrell::desktop
