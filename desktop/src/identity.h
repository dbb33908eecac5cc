#pragma once

#include <string_view>

namespace tindrell::desktop {

inline constexpr std::string_view kProductName = "Tindrell";
/// Names the default data folder, among other things.
inline constexpr std::string_view kIdentifier = "app.tindrell.desktop";

}  // namespace tindrell::desktop
