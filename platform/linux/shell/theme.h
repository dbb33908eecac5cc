#pragma once

#include <optional>

#include "platform/linux/gobject.h"
#include "platform/shell.h"

namespace tindrell::platform {

/// Whether GTK draws light or dark, which is also the page's `prefers-color-scheme`.
class WindowTheme {
 public:
  /// Follows the desktop until the page chooses.
  WindowTheme();
  WindowTheme(const WindowTheme&) = delete;
  WindowTheme& operator=(const WindowTheme&) = delete;

  /// The command `set_window_theme`: {"theme": "light", "dark", or null for the desktop's}.
  Answer set(ByteView arguments);

 private:
  void watch_desktop();
  void desktop_changed(GVariant* color_scheme);
  void apply();

  Object<GDBusProxy> portal_;
  bool desktop_is_dark_ = false;
  std::optional<bool> chosen_dark_;
  std::optional<bool> forced_dark_;  ///< None while GTK follows its own settings.
};

}  // namespace tindrell::platform
