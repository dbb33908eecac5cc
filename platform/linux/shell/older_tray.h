#pragma once

#include <gtk/gtk.h>

#include <functional>

// A system tray of the older kind, which X11 panels offer by owning the selection
// `_NET_SYSTEM_TRAY_S<screen>`. The indicator docks its icon there when no panel of the newer kind
// takes it.

namespace tindrell::platform {

/// Watches the tray's selection for as long as it lives. GTK thread only.
class OlderTray {
 public:
  /// `gone` runs whenever the tray that owned the selection leaves it, and with it the icon.
  explicit OlderTray(std::function<void()> gone);
  ~OlderTray();
  OlderTray(const OlderTray&) = delete;
  OlderTray& operator=(const OlderTray&) = delete;

  /// Whether the icon is docked in such a tray. A tray may run and still take no icon.
  static bool holds_icon();

 private:
  static GdkFilterReturn on_event(GdkXEvent* native, GdkEvent* event, void* data);

  std::function<void()> gone_;
  unsigned long selection_ = 0;  ///< An X atom; none on a display that is not X11's.
  int event_base_ = 0;
};

}  // namespace tindrell::platform
