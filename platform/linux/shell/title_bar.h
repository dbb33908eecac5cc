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

/// Moves the window with the pointer, as dragging its title bar does, if the first button is down.
void start_window_drag(GtkWindow* window);

}  // namespace tindrell::platform
