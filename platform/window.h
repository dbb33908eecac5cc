#pragma once

#include <filesystem>
#include <memory>
#include <span>

#include "platform/clipboard.h"
#include "platform/shell.h"

// The real window: a web view that shows the program's own page and nothing else. The page may
// call two commands of the window itself, `set_window_theme` and `start_window_drag`; all others go
// to the program.

namespace tindrell::platform {

/// A file that the program carries, compressed with Brotli.
struct EmbeddedFile {
  std::string_view name;
  size_t size;  ///< Once unpacked.
  ByteView compressed;
};

struct Size {
  int width;
  int height;
};

struct WindowConfig {
  /// Names the desktop entry and the installed icon.
  std::string identifier;
  std::string title;
  Size size;
  Size minimum_size;
  std::string content_security_policy;
  /// Holds "index.html", which the window opens, and "icon.svg".
  std::span<const EmbeddedFile> files;
  /// Where the web view keeps the page's local storage.
  std::filesystem::path storage_folder;
  /// What the program works on. One program at a time runs on it: see `open_window`.
  std::filesystem::path data_folder;
};

/// Neither handler runs on the window's thread, so the window stays alive while they work.
struct WindowHandlers {
  /// Receives the page's calls one at a time, in the order they were made.
  std::function<void(Invoke)> invoke;
  /// The system asks the program to end, or the user closes the window while no tray icon could
  /// bring it back. Should lead to `Shell::exit`.
  std::function<void()> terminate;
};

class Window : public Shell {
 public:
  virtual Clipboard& clipboard() = 0;

  /// Shows the page and runs the event loop until `exit`, whose status it returns. By then no
  /// handler and no tray action is running, and none will start.
  virtual int run(WindowHandlers handlers) = 0;

  /// In place of `run`: tells a user who started the program from the desktop why it cannot start,
  /// and waits until they have read it. Does nothing for a terminal or a script.
  virtual void show_failure(const std::string& text) = 0;
};

/// Call once, on the main thread, before any other thread starts. Null when a program runs on the
/// data folder already: it has been asked to bring its window forward, and this one should end. A
/// failure that says so when that program does not answer.
Result<std::unique_ptr<Window>> open_window(WindowConfig config);

}  // namespace tindrell::platform
