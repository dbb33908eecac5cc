#pragma once

#include "desktop/src/app.h"

// The Secret Key that this computer remembers, so that unlocking takes the master password alone.

namespace tindrell::desktop {

/// The text as it was stored; none when there is no file or it cannot be read or unprotected.
std::optional<SecretText> read_secret_key_file(const App& app);

/// Stores the trimmed text under the user's data protection. A failure is only logged: the next
/// unlock asks for the key again.
void write_secret_key_file(const App& app, std::string_view secret_key);

}  // namespace tindrell::desktop
