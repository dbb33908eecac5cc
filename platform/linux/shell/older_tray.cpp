/*
 * Tracks an X11 system tray through the selection its owner holds. The constructor asks XFixes to
 * report changes of that selection on the root window and hangs a filter into GDK's event stream;
 * the filter picks out those reports and runs the callback when the owner goes. The destructor
 * undoes both. The check for a docked icon stands apart: it looks at this program's own windows.
 */
#include "platform/linux/shell/older_tray.h"

#include <X11/extensions/Xfixes.h>
#include <gdk/gdkx.h>
#include <gtk/gtkx.h>

#include <string>

namespace tindrell::platform {
namespace {

constexpr unsigned long kChanges = XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask;

Display* x_display() {
  GdkDisplay* display = gdk_display_get_default();
  return GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

}  // namespace

OlderTray::OlderTray(std::function<void()> gone) : gone_(std::move(gone)) {
  Display* display = x_display();
  int error_base = 0;
  // On a display that is not X11's, or without XFixes, `selection_` stays 0, which is `None`; the
  // destructor takes that as nothing to undo.
  if (!display || !XFixesQueryExtension(display, &event_base_, &error_base)) return;
  GdkDisplay* gdk_display = gdk_display_get_default();
  const int screen = gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(gdk_display));
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  selection_ = gdk_x11_get_xatom_by_name_for_display(gdk_display, name.c_str());
  XFixesSelectSelectionInput(display, DefaultRootWindow(display), selection_, kChanges);
  // A null window puts the filter on every event GDK receives, as the root window is not one of
  // this program's. The filter holds `this`, so the object has to stay at its address until the
  // destructor removes it.
  gdk_window_add_filter(nullptr, on_event, this);
}

OlderTray::~OlderTray() {
  if (selection_ == None) return;
  gdk_window_remove_filter(nullptr, on_event, this);
  Display* display = x_display();
  XFixesSelectSelectionInput(display, DefaultRootWindow(display), selection_, 0);
}

bool OlderTray::holds_icon() {
  // The indicator's icon there is a plug, the only one of this program's windows; the library
  // tells no more about it.
  bool docked = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* each = windows; each; each = each->next) {
    if (GTK_IS_PLUG(each->data) && gtk_plug_get_embedded(GTK_PLUG(each->data))) docked = true;
  }
  g_list_free(windows);
  return docked;
}

GdkFilterReturn OlderTray::on_event(GdkXEvent* native, GdkEvent* /*event*/, void* data) {
  const auto* self = static_cast<OlderTray*>(data);
  const auto* event = static_cast<XEvent*>(native);
  // The X server assigns an extension's event numbers at run time, so the type is known only
  // relative to the base queried in the constructor.
  if (event->type != self->event_base_ + XFixesSelectionNotify) return GDK_FILTER_CONTINUE;
  const auto* change = reinterpret_cast<const XFixesSelectionNotifyEvent*>(event);
  // A tray that takes over from another gets the icon from it; only an owner that goes takes it.
  const bool left = change->subtype != XFixesSetSelectionOwnerNotify || change->owner == None;
  if (change->selection == self->selection_ && left) self->gone_();
  return GDK_FILTER_CONTINUE;
}

}  // namespace tindrell::platform
