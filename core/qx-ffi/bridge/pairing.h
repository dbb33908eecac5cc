#pragma once

#include "qx-ffi/bridge/state.h"

// A browser asks to pair, the user compares the words on both sides and decides, and the browser
// polls for the decision. One request waits at a time.

namespace tindrell {

/// Replaces any request that was waiting, and shows the new one to the user.
Reply start_pairing(BridgeState& bridge, std::string caller,
                    const ByteArray<32>& browser_public_key, std::string name);

/// The browser's poll. Changes nothing.
Reply confirm_pairing(BridgeState& bridge, std::string_view id, ByteView proof);

std::optional<PairingRequest> pending_pairing(BridgeState& bridge);

/// The user's decision. A locked vault cannot accept, and leaves the request waiting.
Result<void> resolve_pairing(BridgeState& bridge, std::string_view id, bool accept);

}  // namespace tindrell
