#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "platform/environment.h"
#include "platform/linux/shell/web_view.h"
#include "qx-base/log.h"

namespace tindrell::platform {
namespace {

/// For the tests of a later start: while the file that `variable` names is there, the program
/// stands still at `moment`, as a slow one would.
void hold_back(const char* variable, const char* moment) {
  const std::optional<std::string> file = environment_variable(variable);
  std::error_code missing;
  if (!file || !std::filesystem::exists(*file, missing)) return;
  log_line(std::string("held back ") + moment);
  while (std::filesystem::exists(*file, missing))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

WebKitWebView* controlled_view(WebKitWebContext* context) {
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                      "is-controlled-by-automation", TRUE, nullptr));
}

/// A view that goes anywhere and still reaches the program's schemes: what an attacker would have
/// after breaking out of the page.
WebKitWebView* unconfined_view(WebKitWebContext* context) {
  WebKitWebView* view = controlled_view(context);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  return view;
}

/// The driver's first window is the program's own; any further one is unconfined.
void start_session(WebKitWebContext* context, WebKitAutomationSession* session,
                   WebKitWebView* own_view) {
  const Handle<WebKitApplicationInfo, webkit_application_info_unref> info(
      webkit_application_info_new());
  webkit_application_info_set_name(info.get(), "Tindrell");
  webkit_automation_session_set_application_info(session, info.get());
  on_signal(session, "create-web-view", [context, own_view](WebKitAutomationSession*) mutable {
    return own_view ? std::exchange(own_view, nullptr) : unconfined_view(context);
  });
}

}  // namespace

WebKitWebView* create_web_view(WebKitWebContext* context) {
  // The first view comes once the program holds its folder, before its loop runs; the last one
  // goes once it has begun to quit.
  static bool first = true;
  if (std::exchange(first, false)) hold_back("TINDRELL_TEST_HOLD_START", "while starting");
  webkit_web_context_set_automation_allowed(context, TRUE);
  WebKitWebView* view = controlled_view(context);
  on_signal(view, "destroy",
            [](GtkWidget*) { hold_back("TINDRELL_TEST_HOLD_QUIT", "while quitting"); });
  on_signal(context, "automation-started",
            [view](WebKitWebContext* started, WebKitAutomationSession* session) {
              start_session(started, session, view);
            });
  return view;
}

}  // namespace tindrell::platform
