#pragma once

#include "qx-ffi/core.h"

namespace tindrell {

struct ServerSetupStatus {
  std::string version;
  std::string min_client;
  uint32_t api = 0;
  /// The server has no account yet, and takes the first one with its setup code.
  bool setup_open = false;
  /// It takes further accounts,
  bool registration_enabled = false;
  /// and needs no invite code for them.
  bool registration_open = false;
};

CoreResult<ServerSetupStatus> server_info(Core& core);

/// Creates the unlocked local account on the server and logs in. `setup_token` is the server's
/// setup code, an invite code, or empty. The local account stays as it is, whatever happens.
CoreResult<void> register_account(Core& core, std::string_view setup_token,
                                  const std::optional<std::string>& email);

}  // namespace tindrell
