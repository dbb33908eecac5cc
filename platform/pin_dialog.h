#pragma once

#include <memory>

#include "platform/pin_prompt.h"

namespace tindrell::platform {

/// Prompts with a modal dialog over the window, which must be open.
std::unique_ptr<PinPrompt> make_pin_dialog();

}  // namespace tindrell::platform
