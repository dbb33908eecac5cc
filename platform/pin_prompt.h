#pragma once

#include <optional>
#include <stop_token>

#include "qx-base/secret.h"

namespace tindrell::platform {

enum class PinPurpose {
  /// A new PIN, which the user types twice.
  Choose,
  Unlock,
};

/// Asks the user for the PIN that guards a key in the TPM.
class PinPrompt {
 public:
  virtual ~PinPrompt() = default;

  /// Brings the prompt to the front and waits for it, so never call this on the window's thread.
  /// None when the user dismissed it or a stop was requested.
  virtual std::optional<SecretText> ask(PinPurpose purpose, std::stop_token stop) = 0;
};

}  // namespace tindrell::platform
