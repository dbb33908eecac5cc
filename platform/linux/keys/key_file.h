#pragma once

#include "qx-base/result.h"
#include "qx-base/secret.h"

// The sealing key of a user without a keyring: a file that only they can read, in their state
// folder, so that a copy of the data folder does not carry it along.

namespace tindrell::platform {

/// None when no key was ever made. A damaged file is an error.
Result<std::optional<Secret<32>>> read_key_file();

/// Does nothing when a key is already there.
Result<void> add_key_file(const Secret<32>& key);

}  // namespace tindrell::platform
