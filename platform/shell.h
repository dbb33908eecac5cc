#pragma once

#include <functional>
#include <string>
#include <vector>

#include "qx-base/result.h"
#include "qx-base/secret.h"

// What the program sees of the window and the tray that it runs in.

namespace tindrell::platform {

/// How a command ended: its result as JSON text, or one error text.
using Answer = Result<SecretText>;

/// Carries an answer to the page. Call it once, from any thread.
using Responder = std::move_only_function<void(Answer)>;

/// One call from the page.
struct Invoke {
  enum class BodyKind { Json, Raw };

  std::string name;
  BodyKind kind = BodyKind::Json;
  SecretBytes body;
  Responder respond;
};

struct Color {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  bool operator==(const Color&) const = default;
};

struct TrayItem {
  std::string label;
  /// Never runs on the window's thread, so it may wait for a lock.
  std::function<void()> action;
};

/// Any thread may call these. None waits for the window, and after `exit` they do nothing.
class Shell {
 public:
  virtual ~Shell() = default;

  /// Sends an event to the page. `payload` is JSON text.
  virtual void emit(std::string_view event, std::string_view payload) = 0;
  /// Shows the window, restores it when it is minimised, and gives it the focus.
  virtual void bring_forward() = 0;
  /// Ends the process that runs the page, so that nothing the page saw or was typed into it
  /// outlives it, and then shows the page afresh. Events sent before reach the old page first.
  virtual void forget_page() = 0;
  /// Ends the page's process at once, and with it the window's page for good: for quitting, when
  /// nothing is left to show. Events and `forget_page` then do nothing.
  virtual void end_page() = 0;
  virtual void set_title_bar_colors(Color background, Color text) = 0;
  /// Ends the event loop; the program then exits with `status`.
  virtual void exit(int status) = 0;

  /// Puts up the tray icon with this menu. Only start-up calls it, on the main thread.
  virtual Result<void> create_tray(std::vector<TrayItem> menu) = 0;
};

}  // namespace tindrell::platform
