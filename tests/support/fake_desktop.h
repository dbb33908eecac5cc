/*
 * Plays the shell, clipboard and session in memory, storing or counting what the program does so
 * that a test can read it back. State that other threads may touch is atomic or sits behind a
 * Guarded lock. The callbacks, the tray menu and the clipboard's refusal have no lock, so they
 * have to be set before other threads use them.
 */
#pragma once

#include <algorithm>
#include <atomic>

#include "platform/clipboard.h"
#include "platform/session_monitor.h"
#include "platform/shell.h"
#include "qx-base/guarded.h"

// The desktop around a program that runs without a display.

namespace tindrell::test {

class FakeShell final : public platform::Shell {
 public:
  using TitleBar = std::pair<platform::Color, platform::Color>;

  // Calls on_event unchecked, and an empty std::function throws, so it must be set before the
  // program emits. The same holds for on_exit.
  void emit(std::string_view event, std::string_view payload) override { on_event(event, payload); }
  void bring_forward() override { ++times_brought_forward; }
  void forget_page() override { ++times_page_forgotten; }
  void end_page() override { ++times_page_ended; }
  void set_title_bar_colors(platform::Color background, platform::Color text) override {
    *title_bar.lock() = TitleBar(background, text);
  }
  void exit(int status) override { on_exit(status); }
  Result<void> create_tray(std::vector<platform::TrayItem> menu) override {
    tray = std::move(menu);
    return {};
  }

  Result<void> click_tray(std::string_view label) {
    const auto item = std::ranges::find(tray, label, &platform::TrayItem::label);
    if (item == tray.end()) return fail("the tray has no such item");
    item->action();
    return {};
  }

  std::function<void(std::string_view event, std::string_view payload)> on_event;
  std::function<void(int status)> on_exit;
  std::atomic<uint64_t> times_brought_forward = 0;
  std::atomic<uint64_t> times_page_forgotten = 0;
  std::atomic<uint64_t> times_page_ended = 0;
  Guarded<std::optional<TitleBar>> title_bar;
  std::vector<platform::TrayItem> tray;
};

class FakeClipboard final : public platform::Clipboard {
 public:
  Result<void> write_secret(std::string_view text) override {
    // Returns before the content is touched, so a refused write leaves the earlier text in place.
    if (refusal) return fail(*refusal);
    *content.lock() = SecretText(text);
    return {};
  }

  void clear_if_holding(std::string_view text) override {
    const auto held = content.lock();
    // Text copied since then differs and stays.
    if (*held && **held == text) held->reset();
    // Counted after the reset, so whoever await_clearings releases finds the text already gone.
    ++clearings;
    clearings.notify_all();
  }

  /// Blocks until `count` attempts have been made.
  void await_clearings(int count) const {
    // A wake-up means just that the number changed: waiting for 2 from 0, the first attempt wakes
    // the loop at 1 and it waits again.
    for (int seen = clearings; seen < count; seen = clearings) clearings.wait(seen);
  }

  Guarded<std::optional<SecretText>> content;
  std::optional<std::string> refusal;
  /// Counts the attempts, whether or not they found their text.
  std::atomic<int> clearings = 0;
};

/// To begin with, like a bare display: it cannot tell the idle time and is never locked.
class FakeSession final : public platform::SessionMonitor {
 public:
  std::optional<std::chrono::milliseconds> idle_time() override { return *idle.lock(); }
  bool screen_locked() override { return locked; }

  Guarded<std::optional<std::chrono::milliseconds>> idle;
  std::atomic<bool> locked = false;
};

}  // namespace tindrell::test
