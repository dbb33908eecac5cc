#pragma once

#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>

#include "platform/linux/gobject.h"
#include "platform/linux/shell/older_tray.h"
#include "platform/linux/shell/worker.h"
#include "platform/shell.h"

namespace tindrell::platform {

class Tray {
 public:
  /// The menu's actions run on `worker`. `host_left` runs on the GTK thread when the panel or the
  /// tray that showed the icon goes away.
  Tray(const std::string& title, const std::filesystem::path& icon, std::vector<TrayItem> menu,
       Worker& worker, std::function<void()> host_left);

  /// Whether a panel shows the icon. Many desktops have none that would.
  bool is_shown() const;

 private:
  bool is_connected() const;

  Object<AppIndicator> indicator_;
  OlderTray older_tray_;
};

}  // namespace tindrell::platform
