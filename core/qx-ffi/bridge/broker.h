#pragma once

#include "qx-ffi/bridge/state.h"

namespace tindrell {

/// What one connection has established. Only that connection's thread touches it.
struct ConnectionState {
  std::string caller;
  std::optional<Session> session;
  /// The pairing that `session` was opened with.
  std::string pairing_id;
};

/// Answers the body of one frame. Every failure is an error reply.
Reply handle_bridge_message(BridgeState& bridge, ConnectionState& connection,
                            std::string_view frame);

}  // namespace tindrell
