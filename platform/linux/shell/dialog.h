#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace tindrell::platform {

/// Names the window that dialogs stand over and end with. Main thread only.
void set_dialog_parent(GtkWindow* window);

/// Shows a modal dialog over the main window and waits for its answer. Call it from any thread but
/// GTK's. `build` makes the dialog and `read` takes the response; both run on the GTK thread, and
/// the dialog is destroyed afterwards. If the program quits first, this returns without `read`.
void run_dialog(const std::function<GtkDialog*(GtkWindow* parent)>& build,
                const std::function<void(int response)>& read);

/// Shows an error in a window of its own, without waiting. Main thread only.
void open_error_dialog(const std::string& heading, const std::string& text,
                       std::function<void()> on_close);

}  // namespace tindrell::platform
