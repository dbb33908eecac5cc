#pragma once

#include "platform/environment.h"
#include "platform/linux/gobject.h"

namespace tindrell::platform {

inline constexpr const char* kSessionBusVariable = "DBUS_SESSION_BUS_ADDRESS";

/// The bus of the user's session. Never GLib's last resort of launching one, which would outlive
/// this program, and whose fresh keyring would prompt and hang.
inline std::optional<std::string> session_bus_address() {
  if (auto address = environment_variable(kSessionBusVariable)) {
    if (address->empty() || address->starts_with("autolaunch:")) return std::nullopt;
    return address;
  }
  const auto runtime = runtime_folder();
  std::error_code ignored;
  if (!runtime || !std::filesystem::is_socket(*runtime / "bus", ignored)) return std::nullopt;
  const Handle<char, g_free> path(g_dbus_address_escape_value((*runtime / "bus").c_str()));
  return std::string("unix:path=") + path.get();
}

/// A connection of the caller's own: a silent bus would block the shared one beyond any limit.
/// Null on any failure, or once `cancellable` is cancelled, however far the bus had let it in.
inline Object<GDBusConnection> connect_to_bus(const char* address, GCancellable* cancellable) {
  // GLib would greet the bus itself, but without the cancellable, so a bus that lets the caller
  // in and then stays silent would hold it for the bus's default 25 s. The greeting is sent here.
  Object<GDBusConnection> bus(g_dbus_connection_new_for_address_sync(
      address, G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr, cancellable, nullptr));
  if (!bus) return nullptr;
  const Variant greeted(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello",
      nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable, nullptr));
  return greeted ? std::move(bus) : nullptr;
}

}  // namespace tindrell::platform
