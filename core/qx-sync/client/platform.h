#pragma once

#include <array>

namespace tindrell {

/// The kind of a device, as the sync server knows it.
enum class Platform { Ios, Macos, Android, Windows, Linux };

constexpr auto json_names(Platform /*tag*/) {
  return std::array{"ios", "macos", "android", "windows", "linux"};
}

}  // namespace tindrell
