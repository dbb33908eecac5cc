#pragma once

#include <webkit2/webkit2.h>

#include <map>

#include "platform/linux/gobject.h"
#include "platform/shell.h"

namespace tindrell::platform {

/// Turns the page's `POST ipc://localhost/<name>` into an `Invoke`. The answer is the JSON result
/// with status 200, or the error as a JSON string with another status.
class CommandChannel {
 public:
  /// `deliver` runs on the GTK thread.
  CommandChannel(WebKitWebContext* context, std::function<void(Invoke)> deliver);
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;

 private:
  void receive(WebKitURISchemeRequest* request);
  Responder responder_for(WebKitURISchemeRequest* request);

  std::function<void(Invoke)> deliver_;
  /// The requests stay here, on the GTK thread; only their numbers travel with a responder.
  std::map<uint64_t, Object<WebKitURISchemeRequest>> unanswered_;
  uint64_t last_number_ = 0;
};

/// Raises "tindrell:<event>" on the page's window, with the JSON `payload` as its detail.
void dispatch_event(WebKitWebView* view, std::string_view event, std::string_view payload);

}  // namespace tindrell::platform
