#include "platform/linux/shell/retired_view.h"

#include <set>
#include <utility>

#include "platform/linux/gobject.h"

namespace tindrell::platform {
namespace {

/// A page at rest hears why it goes within milliseconds; a busy or hung one keeps what it holds no
/// longer than this.
constexpr guint kLastWordsMs = 1000;

/// What a page stores goes to storage on a connection of its own, which no script's answer waits
/// for: ended on its answer alone, a page could lose what it stored just before. This question
/// takes that connection, after the page's writes, to the queue that takes them in, so its answer
/// comes once they have reached storage.
constexpr const char* kLastWords = "await indexedDB.databases();";

/// Held by the view's last script and by the deadline: the first of the two to come ends the view,
/// and the second frees this.
struct Retirement {
  Object<WebKitWebView> view;
  bool over = false;
  int waiting = 2;
};

/// The views retired on the GTK thread that have not been ended yet.
std::set<Retirement*>& unsettled() {
  static std::set<Retirement*> retirements;
  return retirements;
}

/// Ended, not only closed, even once its page has heard everything: a closed view could no longer
/// end the process of a page that then keeps busy, which WebKit leaves running for seconds. Only
/// the first call acts.
void end_once(Retirement* retirement) {
  if (std::exchange(retirement->over, true)) return;
  unsettled().erase(retirement);
  end_view(retirement->view.get());
}

void settle(Retirement* retirement) {
  end_once(retirement);
  if (--retirement->waiting == 0) delete retirement;
}

}  // namespace

void retire_view(WebKitWebView* view) {
  auto* retirement = new Retirement{.view = retain(view)};
  unsettled().insert(retirement);
  // Scripts run in the order they came, so this one starts after every earlier one.
  webkit_web_view_call_async_javascript_function(
      view, kLastWords, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* /*view*/, GAsyncResult* /*result*/, void* data) {
        settle(static_cast<Retirement*>(data));
      },
      retirement);
  g_timeout_add(
      kLastWordsMs,
      [](void* data) {
        settle(static_cast<Retirement*>(data));
        return G_SOURCE_REMOVE;
      },
      retirement);
}

void end_retired_views() {
  // Each is still waited on by its script and its deadline, which free it.
  for (Retirement* retirement : std::set(unsettled())) end_once(retirement);
}

void end_view(WebKitWebView* view) {
  // Closed first, the page is gone before its process: nothing takes the end for a crash, and the
  // view does not load the page again.
  const Object<WebKitWebView> kept = retain(view);
  gtk_widget_destroy(GTK_WIDGET(view));
  webkit_web_view_terminate_web_process(view);
}

}  // namespace tindrell::platform
