/*
 * Tells how long the user has been idle and whether the screen is locked. Idle time comes from the
 * Mutter compositor over D-Bus under Wayland, and from the X server's screen saver extension
 * otherwise. The lock state comes from logind first and then from a list of screen saver services.
 * D-Bus questions go through Bus, which keeps its connection between calls and turns failures into
 * null. An idle time that cannot be had is none, while an unknown lock state reads as unlocked.
 */
#include "platform/session_monitor.h"

#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <array>

#include "platform/environment.h"
#include "platform/linux/bus.h"
#include "platform/linux/deadline.h"

namespace tindrell::platform {
namespace {

using std::chrono::milliseconds;

// Bounds connecting and the answer separately, so a call that has to connect first may block for
// up to 3000 ms.
constexpr int kAnswerTimeoutMs = 1500;

struct Endpoint {
  const char* service;
  const char* path;
  const char* interface;
};

constexpr Endpoint kIdleMonitor{"org.gnome.Mutter.IdleMonitor",
                                "/org/gnome/Mutter/IdleMonitor/Core",
                                "org.gnome.Mutter.IdleMonitor"};

constexpr Endpoint kLogind{"org.freedesktop.login1", "/org/freedesktop/login1",
                           "org.freedesktop.login1.Manager"};
// Stands in when XDG_SESSION_ID leads to no session path.
constexpr const char* kCallersSession = "/org/freedesktop/login1/session/auto";

constexpr std::array<Endpoint, 5> kScreenSavers{{
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
    {"org.cinnamon.ScreenSaver", "/org/cinnamon/ScreenSaver", "org.cinnamon.ScreenSaver"},
    {"org.mate.ScreenSaver", "/org/mate/ScreenSaver", "org.mate.ScreenSaver"},
    {"org.xfce.ScreenSaver", "/org/xfce/ScreenSaver", "org.xfce.ScreenSaver"},
}};

/// Never one that would launch a session bus, which would outlive this program.
std::optional<std::string> address_of(GBusType type) {
  if (type == G_BUS_TYPE_SESSION) return session_bus_address();
  const Handle<char, g_free> address(g_dbus_address_get_for_bus_sync(type, nullptr, nullptr));
  if (!address) return std::nullopt;
  return std::string(address.get());
}

/// Connects on first use, and again after the bus has gone away.
class Bus {
 public:
  explicit Bus(GBusType type) : type_(type) {}

  /// The one value of type `type` that the method returns; null on any failure. Starts no service.
  Variant call(const Endpoint& to, const char* method, const char* type,
               GVariant* arguments = nullptr) {
    // Takes over the floating reference of a fresh g_variant_new, so that the arguments are freed
    // even when there is no connection.
    const Variant held(arguments ? g_variant_ref_sink(arguments) : nullptr);
    if (!connect()) return nullptr;
    // The body of a D-Bus reply is a tuple: for type "b" the expected reply is "(b)". GDBus fails
    // the call on any other shape, so callers get either null or a value of the type they named.
    const std::string tuple = std::string("(") + type + ")";
    const Variant answer(g_dbus_connection_call_sync(
        connection_.get(), to.service, to.path, to.interface, method, held.get(),
        G_VARIANT_TYPE(tuple.c_str()), G_DBUS_CALL_FLAGS_NO_AUTO_START, kAnswerTimeoutMs, nullptr,
        nullptr));
    return Variant(answer ? g_variant_get_child_value(answer.get(), 0) : nullptr);
  }

 private:
  bool connect() {
    if (connection_ && !g_dbus_connection_is_closed(connection_.get())) return true;
    const std::optional<std::string> address = address_of(type_);
    if (!address) return false;
    const Deadline deadline{milliseconds(kAnswerTimeoutMs)};
    connection_ = connect_to_bus(address->c_str(), deadline.cancellable());
    return connection_ != nullptr;
  }

  GBusType type_;
  Object<GDBusConnection> connection_;
};

// The type is checked because a reply of type "v" may wrap anything. Null and values of other
// types count as false.
bool is_true(const Variant& value) {
  return value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) &&
         g_variant_get_boolean(value.get());
}

class DesktopSession final : public SessionMonitor {
 public:
  std::optional<milliseconds> idle_time() override {
    // Under Wayland the X server sees only the input that goes to X programs.
    const bool wayland = !environment_variable("WAYLAND_DISPLAY").value_or("").empty();
    return wayland ? compositor_idle_time() : x11_idle_time();
  }

  bool screen_locked() override {
    // The screen savers are asked in turn, and only until one source says that the screen is
    // locked. A service that is absent or does not answer in time counts as not locked.
    return logind_says_locked() || std::ranges::any_of(kScreenSavers, [&](const Endpoint& saver) {
             return is_true(session_bus_.call(saver, "GetActive", "b"));
           });
  }

 private:
  std::optional<milliseconds> x11_idle_time() {
    // Tried again at each query until a display opens, and kept from then on.
    if (!display_) display_.reset(XOpenDisplay(nullptr));
    int first_event = 0;
    int first_error = 0;
    XScreenSaverInfo info{};
    if (!display_ || !XScreenSaverQueryExtension(display_.get(), &first_event, &first_error) ||
        !XScreenSaverQueryInfo(display_.get(), XDefaultRootWindow(display_.get()), &info)) {
      return std::nullopt;
    }
    return milliseconds(info.idle);
  }

  std::optional<milliseconds> compositor_idle_time() {
    const Variant idle = session_bus_.call(kIdleMonitor, "GetIdletime", "t");
    if (!idle) return std::nullopt;
    return milliseconds(g_variant_get_uint64(idle.get()));
  }

  std::string logind_session_path() {
    const std::optional<std::string> id = environment_variable("XDG_SESSION_ID");
    // D-Bus strings must be valid UTF-8, which an environment variable need not be.
    if (!id || !g_utf8_validate(id->c_str(), -1, nullptr)) return kCallersSession;
    const Variant path =
        system_bus_.call(kLogind, "GetSession", "o", g_variant_new("(s)", id->c_str()));
    return path ? g_variant_get_string(path.get(), nullptr) : kCallersSession;
  }

  bool logind_says_locked() {
    const std::string path = logind_session_path();
    // Two wrappers come off: call takes the variant out of the reply tuple, and
    // g_variant_get_variant then takes the boolean out of the variant, so (<true>) becomes <true>
    // and then true. The endpoint borrows the text of path, which must stay alive during the call.
    const Variant hint = system_bus_.call(
        {kLogind.service, path.c_str(), "org.freedesktop.DBus.Properties"}, "Get", "v",
        g_variant_new("(ss)", "org.freedesktop.login1.Session", "LockedHint"));
    return hint && is_true(Variant(g_variant_get_variant(hint.get())));
  }

  /// A connection of its own, since GTK's belongs to the main thread.
  Handle<Display, XCloseDisplay> display_;
  Bus session_bus_{G_BUS_TYPE_SESSION};
  Bus system_bus_{G_BUS_TYPE_SYSTEM};
};

}  // namespace

std::unique_ptr<SessionMonitor> open_session_monitor() {
  return std::make_unique<DesktopSession>();
}

}  // namespace tindrell::platform
