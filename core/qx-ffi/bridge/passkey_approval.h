#pragma once

#include "qx-ffi/bridge/state.h"

// The user's side of passkeys.

namespace tindrell {

/// The undecided requests, oldest first. Those that came while the vault was locked are checked
/// against it as soon as it is open, which may decide them without the user.
std::vector<PasskeyRequest> pending_passkeys(BridgeState& bridge);

/// Declines a request, or carries it out and keeps the answer for the browser. The caller has
/// verified the user. A sign-in uses `credential_id`, or without one the first choice. After a
/// failure the request stays undecided.
Result<void> settle_passkey(BridgeState& bridge, std::string_view id, bool accept,
                            std::optional<std::string_view> credential_id);

}  // namespace tindrell
