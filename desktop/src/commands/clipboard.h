#pragma once

#include "desktop/src/app.h"

namespace tindrell::desktop {

/// Copies an item's "username", its current "totp" code or, for any other field, its password, so
/// that the page need not read it. It leaves the clipboard after 90 seconds, if it is still there.
Result<void> copy_secret(App& app, std::string_view id, std::optional<std::string_view> field);

}  // namespace tindrell::desktop
