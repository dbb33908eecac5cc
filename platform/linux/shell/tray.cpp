#include "platform/linux/shell/tray.h"

#include <gdk/gdkx.h>

#include <string>

namespace tindrell::platform {
namespace {

constexpr const char* kTrayId = "main";

/// Where no panel takes the icon, the indicator puts it into a system tray of the older kind, which
/// X11 panels offer by owning this selection.
bool has_older_tray() {
  GdkDisplay* display = gdk_display_get_default();
  if (!GDK_IS_X11_DISPLAY(display)) return false;
  const int screen = gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(display));
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  const Atom atom = gdk_x11_get_xatom_by_name_for_display(display, selection.c_str());
  return XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display), atom) != None;
}

GtkMenu* build_menu(std::vector<TrayItem> items, Worker& worker) {
  GtkWidget* menu = gtk_menu_new();
  for (TrayItem& item : items) {
    GtkWidget* row = gtk_menu_item_new_with_label(item.label.c_str());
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
          app_indicator_new(kTrayId, icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS)) {
  app_indicator_set_title(indicator_.get(), title.c_str());
  app_indicator_set_menu(indicator_.get(), build_menu(std::move(menu), worker));
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
  on_signal(indicator_.get(), APP_INDICATOR_SIGNAL_CONNECTION_CHANGED,
            [host_left = std::move(host_left)](AppIndicator*, gboolean connected) {
              if (!connected) host_left();
            });
}

bool Tray::is_shown() const {
  gboolean connected = FALSE;
  g_object_get(indicator_.get(), "connected", &connected, nullptr);
  return connected || has_older_tray();
}

}  // namespace tindrell::platform
