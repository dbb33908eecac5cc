/*
 * Builds the context that web views live in and ties a view to the program's page. The context
 * decides where storage goes and cancels downloads; confine_to_page changes the view's settings
 * and connects three signals. Their handlers then rule on navigation, prune the context menu and
 * load the page again after its process ends. They keep no state, and kPageAddress is both what
 * they compare with and what they load.
 */
#include "platform/linux/shell/web_view.h"

#include <algorithm>
#include <array>

#include "platform/linux/shell/scheme.h"
#include "qx-base/log.h"

namespace tindrell::platform {
namespace {

void apply_settings(WebKitSettings* settings) {
  // A page of text and forms gains nothing from the GPU, which costs a quarter of the memory.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  for (const char* feature : {"enable-developer-extras", "enable-page-cache", "enable-media",
                              "enable-media-stream", "enable-webaudio", "enable-webgl"}) {
    // The nullptr ends the variable argument list of g_object_set.
    g_object_set(settings, feature, FALSE, nullptr);
  }
}

bool opens_the_page(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  // This only views text that the request owns, so it must not outlive the decision.
  const std::string_view address =
      text_or_empty(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  // A jump within the page passes: kPageAddress followed by "#top" is cut at the '#'. Without a
  // '#', find gives npos and substr keeps the whole address. A query stays in and makes the
  // address differ.
  return address.substr(0, address.find('#')) == kPageAddress;
}

bool decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                   WebKitPolicyDecisionType type) {
  // The type is tested first because the cast in opens_the_page does not fit a response. A request
  // for a new window matches neither case and is refused.
  const bool allowed =
      type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE ||
      (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && opens_the_page(decision));
  allowed ? webkit_policy_decision_use(decision) : webkit_policy_decision_ignore(decision);
  // True tells WebKit that the decision is made, so its default handler does not run.
  return true;
}

/// Leaves the editing commands; a menu with none of them is not shown.
bool trim_context_menu(WebKitWebView* /*view*/, WebKitContextMenu* menu, GdkEvent* /*event*/,
                       WebKitHitTestResult* /*hit*/) {
  static constexpr std::array kKept{WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
                                    WEBKIT_CONTEXT_MENU_ACTION_PASTE,
                                    WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL};
  // Backwards, because a removal shifts the later items down. Three items are visited as 2, 1, 0,
  // and an empty menu skips the body.
  for (guint position = webkit_context_menu_get_n_items(menu); position-- > 0;) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, position);
    // Separators go too, as their action is not one of the four.
    if (std::ranges::count(kKept, webkit_context_menu_item_get_stock_action(item)) == 0) {
      webkit_context_menu_remove(menu, item);
    }
  }
  return webkit_context_menu_get_n_items(menu) == 0;
}

/// The vault lives in this process, so a fresh page carries on where the lost one was.
void reload_lost_page(WebKitWebView* view, WebKitWebProcessTerminationReason /*reason*/) {
  log_line("the page's process ended; loading the page again");
  webkit_web_view_load_uri(view, kPageAddress);
}

}  // namespace

Object<WebKitWebContext> create_web_context(const std::filesystem::path& folder) {
  // The cache directory is named as well, or WebKit would use its default one outside the folder.
  const Object<WebKitWebsiteDataManager> storage(webkit_website_data_manager_new(
      "base-data-directory", folder.c_str(), "base-cache-directory", folder.c_str(), nullptr));
  Object<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(storage.get()));
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // Connected to the context, so it covers the downloads of each view made from it.
  on_signal(context.get(), "download-started",
            [](WebKitWebContext*, WebKitDownload* download) { webkit_download_cancel(download); });
  return context;
}

void confine_to_page(WebKitWebView* view) {
  apply_settings(webkit_web_view_get_settings(view));
  on_signal(view, "decide-policy", decide_policy);
  on_signal(view, "context-menu", trim_context_menu);
  on_signal(view, "web-process-terminated", reload_lost_page);
}

}  // namespace tindrell::platform
