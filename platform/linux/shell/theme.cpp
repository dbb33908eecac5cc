/*
 * Decides whether GTK prefers its dark theme, from the page's choice and the desktop's. The
 * settings portal gives the desktop's scheme once at the start and again with each change signal.
 * A new choice and a new desktop scheme both end in apply, which merges the two and touches GTK's
 * setting if the result differs from the last one. The page's choice wins while there is one.
 */
#include "platform/linux/shell/theme.h"

#include <gtk/gtk.h>

#include "qx-base/json.h"

namespace tindrell::platform {
namespace {

constexpr const char* kPreferDark = "gtk-application-prefer-dark-theme";

// GTK 3 predates the desktop-wide dark style, so it is read from the settings portal.
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";
constexpr uint32_t kDarkScheme = 1;
// Caps how long the constructor waits for the portal to answer Read.
constexpr int kPortalTimeoutMs = 500;

enum class Theme { Light, Dark };

// The names stand in the order of Theme's enumerators.
constexpr auto json_names(Theme /*theme*/) {
  return std::array{"light", "dark"};
}

struct ThemeArguments {
  std::optional<Theme> theme;

  static constexpr auto json_record() {
    return json::record("ThemeArguments", json::member("theme", &ThemeArguments::theme));
  }
};

/// The portal wraps a value in a varying number of variants.
bool is_dark_scheme(GVariant* value) {
  // For a reply (<<uint32 1>>), child 0 is unwrapped twice before the number 1 gives true. Other
  // numbers and other types count as not dark.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    return is_dark_scheme(Variant(g_variant_get_variant(value)).get());
  }
  return g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) &&
         g_variant_get_uint32(value) == kDarkScheme;
}

}  // namespace

WindowTheme::WindowTheme() {
  constexpr auto kFlags = static_cast<GDBusProxyFlags>(G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START |
                                                       G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES);
  portal_.reset(g_dbus_proxy_new_for_bus_sync(
      G_BUS_TYPE_SESSION, kFlags, nullptr, "org.freedesktop.portal.Desktop",
      "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", nullptr, nullptr));
  if (portal_) watch_desktop();
}

Answer WindowTheme::set(ByteView arguments) {
  const auto [theme] = TRY(as_text(json::read<ThemeArguments>(text_of(arguments)),
                                   "invalid argument `theme` for command `set_window_theme`: "));
  chosen_dark_ = theme ? std::optional(theme == Theme::Dark) : std::nullopt;
  apply();
  return SecretText("null");
}

void WindowTheme::watch_desktop() {
  // Connected before the first Read, so that a change between the two is not missed.
  on_signal(portal_.get(), "g-signal::SettingChanged",
            [this](GDBusProxy*, const char* /*sender*/, const char* /*name*/, GVariant* change) {
              if (!g_variant_is_of_type(change, G_VARIANT_TYPE("(ssv)"))) return;
              const char* group = nullptr;
              const char* key = nullptr;
              g_variant_get(change, "(&s&sv)", &group, &key, nullptr);
              if (text_or_empty(group) != kAppearance || text_or_empty(key) != kColorScheme) return;
              desktop_changed(Variant(g_variant_get_child_value(change, 2)).get());
            });
  const Variant answer(g_dbus_proxy_call_sync(
      portal_.get(), "Read", g_variant_new("(ss)", kAppearance, kColorScheme),
      G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, nullptr, nullptr));
  if (answer && g_variant_is_of_type(answer.get(), G_VARIANT_TYPE("(v)"))) {
    desktop_changed(Variant(g_variant_get_child_value(answer.get(), 0)).get());
  }
}

void WindowTheme::desktop_changed(GVariant* color_scheme) {
  desktop_is_dark_ = is_dark_scheme(color_scheme);
  apply();
}

void WindowTheme::apply() {
  // A light desktop leaves this empty, not false, so that GTK's own settings decide. On a dark
  // desktop, a page that chooses light gets false, which forces light; when it goes back to the
  // desktop's theme, the result is true again.
  std::optional<bool> dark = chosen_dark_;
  if (!dark && desktop_is_dark_) dark = true;
  // GTK parses its whole theme again on every notice.
  if (std::exchange(forced_dark_, dark) == dark) return;

  GtkSettings* settings = gtk_settings_get_default();
  if (dark) {
    g_object_set(settings, kPreferDark, gboolean{*dark}, nullptr);
  } else {
    gtk_settings_reset_property(settings, kPreferDark);
    // Resetting tells no listener.
    g_object_notify(G_OBJECT(settings), kPreferDark);
  }
}

}  // namespace tindrell::platform
