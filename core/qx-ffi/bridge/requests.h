#pragma once

#include "qx-ffi/bridge/state.h"

namespace tindrell {

/// Answers one request of a paired browser. Every failure is an error reply.
Reply handle_request(BridgeState& bridge, const Request& request);

}  // namespace tindrell
