#pragma once

#include "desktop/src/app.h"

// The commands that put a new account on a sync server. A `setup_code` here is the one that the
// server's operator chose, or an invite code.

namespace tindrell::desktop {

/// Creates this computer's vault, registers it, and gives its Secret Key. When the server refuses
/// at that last step the vault stays, and `register_server` can try again.
Result<SecretText> create_account(App& app, std::string_view server_url, std::string_view pins,
                                  std::string_view setup_code, std::string_view email,
                                  std::string_view master_password);

Result<void> configure_server(App& app, std::string_view server_url, std::string_view pins);

/// Whether the server still waits for its first account.
Result<bool> server_setup_open(App& app);

/// Registers the vault that this computer already has, and syncs it.
Result<void> register_server(App& app, std::string_view setup_code, std::string_view email);

/// Takes back the server of a connection that failed: the settings are again those that the last
/// `configure_server` replaced. A server on which the account has been made since is kept, and
/// this fails.
Result<void> restore_server(App& app);

}  // namespace tindrell::desktop
