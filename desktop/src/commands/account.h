#pragma once

#include "desktop/src/app.h"

// The commands that create, open and close the vault on this computer.

namespace tindrell::desktop {

/// Leaves the new vault unlocked, and gives its Secret Key.
Result<SecretText> create_local_account(App& app, std::string_view master_password);

/// The Secret Key of the unlocked vault, for a user who did not get to see it when it was made.
Result<SecretText> unlocked_secret_key(App& app);

/// Without a Secret Key it uses the remembered one. One that is given and right is remembered.
Result<void> unlock(App& app, std::string_view master_password,
                    std::optional<std::string_view> secret_key);

/// Also ends a join in progress and withdraws a pending enrollment ticket before it answers.
void lock(App& app);

}  // namespace tindrell::desktop
