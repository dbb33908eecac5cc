#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

#include "platform/linux/gobject.h"

namespace tindrell::platform {

/// Keeps the page's local storage in `folder`, and caches nothing.
Object<WebKitWebContext> create_web_context(const std::filesystem::path& folder);

/// Makes the view show the program's page and nothing else, with none of a browser's tools.
void confine_to_page(WebKitWebView* view);

/// A bare view. Each program links one definition of this: `platform_view` in the one that ships,
/// and in the tests' build one that WebDriver can steer. No switch turns one into the other.
WebKitWebView* create_web_view(WebKitWebContext* context);

}  // namespace tindrell::platform
