/*
 * Checks that accepting a browser's request wakes the sync and refusing it does not. The fixture
 * plays the browser with ask, and take_wake_up reads the wake-up through a fake clock, so no test
 * waits in real time.
 */
#include "desktop/src/commands/browser.h"

#include "qx-ffi/bridge/requests.h"
#include "tests/desktop/test_app.h"

namespace tindrell::test {
namespace {

class BrowserCommands : public TestApp {
 protected:
  /// Whether the sync was woken since the last call. Its own task must have been stopped.
  bool take_wake_up() {
    struct Probe final : Clock {
      Duration wall() const override { return {}; }
      Duration monotonic() const override { return {}; }
      bool sleep_until(Duration /*deadline*/, std::stop_token woken) override {
        was_woken = woken.stop_requested();
        // True reports the deadline as reached, which ends the wait at once when there was no
        // wake-up.
        return !was_woken;
      }
      bool was_woken = false;
    } probe;
    app_->sync->wake.wait(probe, std::chrono::seconds(1), {});
    return probe.was_woken;
  }

  void ask(std::string_view type) {
    const json::Value members = {{"type", type},        {"origin", "https://shop.test"},
                                 {"rpId", "shop.test"}, {"clientDataHash", std::string(43, 'A')},
                                 {"userHandle", "AQ"},  {"algorithms", json::Value::array({-7})}};
    handle_request(app_->bridge, {members, SecretText("hunter2")});
  }
};

TEST_F(BrowserCommands, OnlyAnAcceptedRequestWakesTheSync) {
  create_vault();
  // The sync's own task would otherwise take the wake-ups before the probe sees them.
  app_->tasks.stop();
  // Drops a wake-up left over from making the vault.
  take_wake_up();
  for (const bool accept : {false, true}) {
    ask("save");
    // at(0) is the request just made, since each round resolves its own.
    must(resolve_save(*app_, pending_saves(*app_).at(0).id, accept));
    EXPECT_EQ(take_wake_up(), accept);

    ask("passkey_create");
    // Set to zero so that the check below shows that a refusal counts as activity too.
    app_->last_activity = 0;
    must(resolve_passkey(*app_, pending_passkeys(*app_).at(0).id, accept, {}, kMasterPassword));
    EXPECT_EQ(take_wake_up(), accept);
    EXPECT_EQ(app_->last_activity, clock_->unix_now());
  }
}

}  // namespace
}  // namespace tindrell::test
