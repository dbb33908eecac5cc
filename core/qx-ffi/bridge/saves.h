#pragma once

#include "qx-ffi/bridge/state.h"

// The browser offers the logins that it sees. Nothing enters the vault until the user accepts.

namespace tindrell {

// Each answers at once when the vault holds that very login, and otherwise asks the user. `page`
// is an http or https URL.

Reply request_save(BridgeState& bridge, const Request& request, const Url& page);
Reply request_sign_in_save(BridgeState& bridge, const Request& request, const Url& page);

/// Oldest first.
std::vector<SaveRequest> pending_saves(BridgeState& bridge);

/// The user's decision. After any failure the offer is still there: it may be the only copy of a
/// password that the site has just accepted.
Result<void> resolve_save(BridgeState& bridge, std::string_view id, bool accept);

}  // namespace tindrell
