#pragma once

#include "qx-base/result.h"
#include "qx-base/secret.h"

// The user's sealing keys in the Secret Service. No call prompts, and each gives up within seconds.

namespace tindrell::platform {

/// False without a session bus, a Secret Service or a default keyring in it. A service that does
/// not answer is an error, because it may well hold keys.
Result<bool> keyring_exists();

/// Usually one; more when two programs each made the first. Empty only when there truly is none:
/// a keyring that is absent, locked or silent is an error.
Result<std::vector<Secret<32>>> read_keyring_keys();

/// Never replaces a key that is already there.
Result<void> add_keyring_key(const Secret<32>& key);

}  // namespace tindrell::platform
