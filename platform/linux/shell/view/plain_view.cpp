/*
 * Makes the plain web view for a context, with nothing set on it.
 */
#include "platform/linux/shell/web_view.h"

namespace tindrell::platform {

WebKitWebView* create_web_view(WebKitWebContext* context) {
  return WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
}

}  // namespace tindrell::platform
