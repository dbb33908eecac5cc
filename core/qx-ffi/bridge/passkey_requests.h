#pragma once

#include "qx-base/url.h"
#include "qx-ffi/bridge/state.h"

// The browser's side of passkeys. A creation or a sign-in is never answered at once: it is stored
// for the user to decide, and the browser polls for the result.

namespace tindrell {

/// Answers every request whose type begins with "passkey_". `page` is an http or https URL.
Reply handle_passkey_request(BridgeState& bridge, const Request& request, const Url& page);

}  // namespace tindrell
