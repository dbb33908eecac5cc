#pragma once

#include "qx-base/secret.h"

// Text operations that need Unicode's tables.

namespace tindrell {

/// The full default mapping: one character may become several.
std::string to_lower(std::string_view text);
/// Appends `to_lower(text)` to `out`.
void append_lower(std::string& out, std::string_view text);

/// Normalisation form KD, computed in wiping buffers because it is applied to passwords.
SecretText normalize_nfkd(std::string_view text);

}  // namespace tindrell
