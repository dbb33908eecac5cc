#pragma once

#include <webkit2/webkit2.h>

// How a view leaves the window for good, and its page's process with it.

namespace tindrell::platform {

/// Lets the view first run the scripts sent to it before, such as the event that says why it goes,
/// and then ends it and its process: once they have run, or a second later whatever the page is
/// doing. Call it before taking the view out of its window.
void retire_view(WebKitWebView* view);

/// Ends every retired view that is still given time, and its process: for the program's end, when
/// no deadline would come.
void end_retired_views();

/// Ends the view's process at once and destroys the view.
void end_view(WebKitWebView* view);

}  // namespace tindrell::platform
