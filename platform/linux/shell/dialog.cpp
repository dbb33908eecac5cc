#include "platform/linux/shell/dialog.h"

#include <future>

#include "platform/linux/gobject.h"
#include "platform/linux/shell/gtk_thread.h"
#include "qx-base/text.h"

namespace tindrell::platform {
namespace {

GtkWindow* dialog_parent = nullptr;

void show_over_parent(GtkWindow* dialog) {
  gtk_window_set_transient_for(dialog, dialog_parent);
  gtk_window_set_destroy_with_parent(dialog, TRUE);
  gtk_window_set_modal(dialog, TRUE);
  gtk_widget_show_all(GTK_WIDGET(dialog));
  gtk_window_present(dialog);
}

}  // namespace

void set_dialog_parent(GtkWindow* window) {
  dialog_parent = window;
}

void run_dialog(const std::function<GtkDialog*(GtkWindow* parent)>& build,
                const std::function<void(int response)>& read) {
  // The promise is never kept. It travels with the task and then with the dialog's handler, so the
  // wait ends when they are gone, however that came about.
  auto alive = std::make_shared<std::promise<void>>();
  const std::future<void> gone = alive->get_future();
  post_to_gtk([&build, &read, alive = std::move(alive)] {
    GtkDialog* dialog = build(dialog_parent);
    on_signal(dialog, "response", [&read, alive](GtkWidget* answered, int response) {
      read(response);
      gtk_widget_destroy(answered);
    });
    show_over_parent(GTK_WINDOW(dialog));
  });
  gone.wait();
}

void open_error_dialog(const std::string& heading, const std::string& text,
                       std::function<void()> on_close) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "%s", heading.c_str());
  // The text may hold a path, which need not be UTF-8.
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           repair_utf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), g_get_application_name());
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), FALSE);
  on_signal(dialog, "response", [on_close = std::move(on_close)](GtkWidget*, int) { on_close(); });
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace tindrell::platform
