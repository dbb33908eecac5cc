/*
 * Colours the main window's title bar and lets a drag that starts in the page move the window.
 * TitleBar registers a style provider that starts empty, and each set_colors call replaces its
 * contents. WindowDrag works in two steps: watch records presses and releases in the view, and a
 * later start hands the recorded press to GTK as a window move.
 */
#include "platform/linux/shell/title_bar.h"

#include <fmt/core.h>

namespace tindrell::platform {
namespace {

constexpr const char* kWindowClass = "main-window";

// This goes through fmt::format, so doubled braces come out as single ones, while {background} and
// {text} are filled in. The provider covers the whole screen; the main-window class confines the
// rules to windows that carry it.
constexpr std::string_view kStyle = R"(
  .main-window, .main-window > headerbar {{
    background: {background}; border-color: {background}; color: {text}; box-shadow: none;
  }}
  .main-window > decoration {{ border-color: {background}; }}
  .main-window.solid-csd > decoration {{ background: {background}; box-shadow: none; }}
  .main-window > headerbar label, .main-window > headerbar button {{
    color: {text}; text-shadow: none; -gtk-icon-shadow: none;
  }}
  .main-window > headerbar label:backdrop, .main-window > headerbar button:backdrop {{
    color: alpha({text}, 0.6);
  }}
)";

std::string css(Color color) {
  // Two hex digits for each channel: red 255, green 0 and blue 10 give "#ff000a".
  return fmt::format("#{:02x}{:02x}{:02x}", color.red, color.green, color.blue);
}

void add_class(void* widget, const char* name) {
  gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(widget)), name);
}

}  // namespace

TitleBar::TitleBar(GtkWindow* window, const std::string& title) {
  GtkWidget* bar = gtk_header_bar_new();
  g_object_set(bar, "title", title.c_str(), "has-subtitle", FALSE, "show-close-button", TRUE,
               nullptr);
  add_class(bar, "default-decoration");
  add_class(window, kWindowClass);
  // Belongs before the window is shown, since GTK may not apply a title bar to a window that is
  // already visible.
  gtk_window_set_titlebar(window, bar);
  gtk_style_context_add_provider_for_screen(gtk_window_get_screen(window),
                                            GTK_STYLE_PROVIDER(style_.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void TitleBar::set_colors(Color background, Color text) {
  const std::string style =
      fmt::format(kStyle, fmt::arg("background", css(background)), fmt::arg("text", css(text)));
  gtk_css_provider_load_from_data(style_.get(), style.c_str(), -1, nullptr);
}

void WindowDrag::watch(GtkWidget* view) {
  // Before the view's own handler, which is left to run.
  on_signal(view, "button-press-event", [this](GtkWidget*, GdkEventButton* press) {
    if (press->button == GDK_BUTTON_PRIMARY) {
      // Kept in root coordinates, which gtk_window_begin_move_drag expects.
      press_x_ = static_cast<int>(press->x_root);
      press_y_ = static_cast<int>(press->y_root);
      pressed_ = true;
    }
    return false;
  });
  // The first button may be down again by the time the page asks, for a press somewhere else.
  on_signal(view, "button-release-event", [this](GtkWidget*, GdkEventButton* release) {
    if (release->button == GDK_BUTTON_PRIMARY) pressed_ = false;
    return false;
  });
}

void WindowDrag::start(GtkWindow* window) const {
  if (!pressed_) return;
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  if (surface == nullptr || pointer == nullptr) return;

  // A quick click is over by the time the page asks.
  GdkModifierType held{};
  gdk_window_get_device_position(surface, pointer, nullptr, nullptr, &held);
  if ((held & GDK_BUTTON1_MASK) == 0) return;

  // With a press at 400,300 and the pointer now at 450,310, the window has 50 pixels to the right
  // and 10 down to catch up.
  gtk_window_begin_move_drag(window, GDK_BUTTON_PRIMARY, press_x_, press_y_, GDK_CURRENT_TIME);
}

}  // namespace tindrell::platform
