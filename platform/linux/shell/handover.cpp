#include "platform/linux/shell/handover.h"

#include <gdk/gdkx.h>

#include <algorithm>

#include "platform/linux/gobject.h"

namespace tindrell::platform {
namespace {

/// Where GApplication exports itself: the id with dots as slashes.
std::string object_path(const std::string& application_id) {
  std::string path = "/" + application_id;
  std::ranges::replace(path, '.', '/');
  std::ranges::replace(path, '-', '_');
  return path;
}

/// What the desktop gave this start to hand on, so that the window that comes is the one it waits
/// for, and it may take the focus.
GVariant* platform_data() {
  GVariantBuilder data;
  g_variant_builder_init(&data, G_VARIANT_TYPE_VARDICT);
  GdkDisplay* display = gdk_display_get_default();
  const char* startup =
      GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_startup_notification_id(display) : nullptr;
  if (startup && g_utf8_validate(startup, -1, nullptr)) {
    g_variant_builder_add(&data, "{sv}", "desktop-startup-id", g_variant_new_string(startup));
  }
  return g_variant_builder_end(&data);
}

/// A program that has not registered yet, has left the bus while it ends, or is on another bus.
bool means_absent(const GError* error) {
  if (error->domain != G_DBUS_ERROR) return false;
  switch (error->code) {
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_UNKNOWN_OBJECT:
    case G_DBUS_ERROR_UNKNOWN_METHOD:
    case G_DBUS_ERROR_NO_REPLY:  // It left the bus while the request was on its way.
      return true;
    default: return false;
  }
}

}  // namespace

Handover ask_to_come_forward(GDBusConnection* bus, const std::string& application_id,
                             GCancellable* deadline) {
  GError* error = nullptr;
  const Variant reply(g_dbus_connection_call_sync(
      bus, application_id.c_str(), object_path(application_id).c_str(),
      "org.freedesktop.Application", "Activate", g_variant_new("(@a{sv})", platform_data()),
      nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, deadline, &error));
  if (reply) return {Handover::Outcome::Answered, {}};
  const Handle<GError, g_error_free> failed(error);
  if (means_absent(error)) return {Handover::Outcome::Absent, {}};
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return {Handover::Outcome::Silent, {}};
  }
  g_dbus_error_strip_remote_error(error);
  return {Handover::Outcome::Silent, error->message};
}

}  // namespace tindrell::platform
