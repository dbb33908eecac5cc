#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

#include "qx-base/secret.h"

namespace tindrell::platform {

/// Runs a computation on a copy of this process, where it can neither end the program nor write to
/// its output, and gives back its answer. None when it crashed, threw, used up `limit` or was
/// stopped. It must take none of the program's locks. This is no sandbox: it keeps the user's
/// rights.
std::optional<SecretText> run_isolated(const std::function<SecretText()>& work,
                                       std::chrono::seconds limit, std::stop_token stop);

}  // namespace tindrell::platform
