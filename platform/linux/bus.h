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
/// Null on any failure.
inline Object<GDBusConnection> connect_to_bus(const char* address, GCancellable* cancellable) {
  constexpr auto kFlags =
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  return Object<GDBusConnection>(
      g_dbus_connection_new_for_address_sync(address, kFlags, nullptr, cancellable, nullptr));
}

}  // namespace tindrell::platform
