#pragma once

#include <condition_variable>
#include <deque>

#include "platform/pin_prompt.h"
#include "qx-ffi/core.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/ticking_clock.h"

namespace tindrell::test {

/// Announces each prompt with the event "pin-prompt" and waits for the test's answer.
class PlayedPinPrompt final : public platform::PinPrompt {
 public:
  std::optional<SecretText> ask(platform::PinPurpose purpose, std::stop_token stop) override;
  /// May come before its prompt. None dismisses it.
  void answer(std::optional<SecretText> pin);

  /// Otherwise nobody is there, and every prompt is dismissed at once.
  bool attended = false;

 private:
  Guarded<std::deque<std::optional<SecretText>>> answers_;
  std::condition_variable_any answered_;
};

/// Everything that stands in for the desktop.
struct Host {
  FakeShell shell;
  FakeClipboard clipboard;
  FakeSession session;
  PlayedPinPrompt pin_prompt;
  std::optional<TickingClock> clock;
  /// The running program's, for the controls that reach its device key.
  Core* core = nullptr;
};

/// Runs one of the controls with which a test plays the user, the desktop and the passing of time.
platform::Answer run_control(Host& host, const platform::Invoke& invoke);

}  // namespace tindrell::test
