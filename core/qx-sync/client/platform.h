#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace tindrell {

/// The kind of a device, as the sync server knows it.
enum class Platform { Ios, Macos, Android, Windows, Linux };

constexpr auto json_names(Platform /*tag*/) {
  return std::array{"ios", "macos", "android", "windows", "linux"};
}

/// As people write it.
constexpr std::string_view display_name(Platform platform) {
  return std::array{"iOS", "macOS", "Android", "Windows", "Linux"}[std::to_underlying(platform)];
}

}  // namespace tindrell
