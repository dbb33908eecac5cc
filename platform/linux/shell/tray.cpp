/*
 * Shows an icon with a menu through AppIndicator and calls host_left when whatever showed the icon
 * goes away. Choosing a menu row posts its action to the worker, which keeps it off the GTK
 * thread. Whether the icon is visible is judged from two sources, the indicator's own connection
 * and OlderTray.
 */
#include "platform/linux/shell/tray.h"

#include <string>

namespace tindrell::platform {
namespace {

constexpr const char* kTrayId = "main";

GtkMenu* build_menu(std::vector<TrayItem> items, Worker& worker) {
  GtkWidget* menu = gtk_menu_new();
  for (TrayItem& item : items) {
    GtkWidget* row = gtk_menu_item_new_with_label(item.label.c_str());
    // The row refers to the worker, which must therefore outlive the menu. It keeps its action,
    // since a row can be chosen again.
    on_signal(row, "activate",
              [&worker, action = std::move(item.action)](GtkMenuItem*) { worker.post(action); });
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), row);
  }
  gtk_widget_show_all(menu);
  return GTK_MENU(menu);
}

}  // namespace

Tray::Tray(const std::string& title, const std::filesystem::path& icon, std::vector<TrayItem> menu,
           Worker& worker, std::function<void()> host_left)
    : indicator_(
          app_indicator_new(kTrayId, icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS)),
      // Where a panel shows the icon, an older tray held none, and its going changes nothing.
      older_tray_([this, host_left] {
        if (!is_connected()) host_left();
      }) {
  app_indicator_set_title(indicator_.get(), title.c_str());
  app_indicator_set_menu(indicator_.get(), build_menu(std::move(menu), worker));
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
  // host_left can be moved here because older_tray_ already holds a copy.
  on_signal(indicator_.get(), APP_INDICATOR_SIGNAL_CONNECTION_CHANGED,
            [host_left = std::move(host_left)](AppIndicator*, gboolean connected) {
              if (!connected) host_left();
            });
}

bool Tray::is_shown() const {
  return is_connected() || OlderTray::holds_icon();
}

bool Tray::is_connected() const {
  // g_object_get writes a whole gboolean, for which a bool would be too small.
  gboolean connected = FALSE;
  g_object_get(indicator_.get(), "connected", &connected, nullptr);
  return connected;
}

}  // namespace tindrell::platform
