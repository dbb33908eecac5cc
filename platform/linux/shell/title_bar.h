#pragma once

#include <gtk/gtk.h>

#include "platform/linux/gobject.h"
#include "platform/shell.h"

namespace tindrell::platform {

/// A title bar drawn by GTK, since a window manager's cannot be coloured.
class TitleBar {
 public:
  TitleBar(GtkWindow* window, const std::string& title);

  /// The border takes the background colour too.
  void set_colors(Color background, Color text);

 private:
  Object<GtkCssProvider> style_{gtk_css_provider_new()};
};

/// Moves the window with the pointer, as dragging its title bar does.
class WindowDrag {
 public:
  /// Notes where each press in `view` was: the page asks for the drag only once it has heard of
  /// the press, and by then the pointer may have gone on.
  void watch(GtkWidget* view);

  /// From where the first button went down, if it is still down, so that the window catches up
  /// with the whole way that the pointer has gone. Only while a press in the view lasts.
  void start(GtkWindow* window) const;

 private:
  int press_x_ = 0;
  int press_y_ = 0;
  /// A press in the view that has not been released there.
  bool pressed_ = false;
};

}  // namespace tindrell::platform
