/*
 * Exercises the desktop's sync loop, single sync runs and the saved settings. A fake clock stands
 * in for time: a test waits until the loop has set a timer of a known length, then advances by
 * that much. The status callback counts the passes, and a second device supplies changes for the
 * laptop to pull.
 */
#include <fstream>
#include <thread>

#include "desktop/src/sync/run.h"
#include "tests/support/syncing_device.h"

namespace tindrell::test {
namespace {

using namespace std::chrono_literals;
using namespace desktop;

class Background : public TwoDevices {
 protected:
  /// Lets the pause before a sync pass, and waits until the loop is idle again.
  void finish_pause() {
    // The loop runs on its own thread, so the clock may move only once the timer is set.
    clock.await_timer(800ms);
    clock.advance(800ms);
    clock.await_timer(900s);
  }

  FakeClock clock;
  // Atomic because the loop's thread adds to it while the test reads it. A status adds 1 when it
  // says syncing and 0 otherwise.
  std::atomic<int> syncs = 0;
  SyncState state{laptop.folder.path(),
                  *laptop.core,
                  clock,
                  [this](const SyncStatus& status) { syncs += status.syncing; },
                  {.server_url = server.url()},
                  {}};
};

TEST_F(Background, SyncsAfterAWakeUpAndEveryQuarterOfAnHourUnlessLocked) {
  const std::jthread loop([&](const std::stop_token& stop) { sync_loop(state, stop); });
  clock.await_timer(900s);
  clock.advance(900s);
  finish_pause();
  EXPECT_EQ(syncs, 1);

  const json::Value hold = server.control("hold", {{"match", kChanges}});
  wake_sync(state);
  clock.await_timer(800ms);
  clock.advance(800ms);
  server.control("reached", hold);
  // Wake-ups during a running sync merge into one more pass: one before, the held one and this one
  // make 3.
  for (int i = 0; i < 3; ++i) wake_sync(state);
  server.control("release", hold);
  finish_pause();
  EXPECT_EQ(syncs, 3);

  // While locked, the loop still pauses and goes idle again, but reports no sync.
  laptop.core->lock();
  wake_sync(state);
  finish_pause();
  EXPECT_EQ(outcome(run_sync(state)), "Unlock Tindrell first.");
  EXPECT_EQ(syncs, 3);
}

TEST_F(Background, CountsChangesThatArrivedBeforeAFailure) {
  EXPECT_EQ(must(run_sync(state)).changes, 0U);
  desktop.add_login("New");
  desktop.sync();
  // The new login has been pulled by the time the manifest fails, so the next successful run has
  // to report it.
  server.control("fail", {{"match", kGetManifest}});
  const std::string failure = outcome(run_sync(state));
  EXPECT_EQ(sync_status_snapshot(state).last_error, failure);

  server.control("expire-sessions");
  const SyncStatus status = must(run_sync(state));
  EXPECT_EQ(status.changes, 1U);
  EXPECT_EQ(status.last_error, std::nullopt);
}

TEST_F(Background, TellsNothingOfASyncWhoseServerSettingsChangedWhileItRan) {
  // A lock puts back the settings that a Connect replaced while a sync of the tried ones is on
  // its way; that sync then fails, which says nothing of the settings put back.
  must(set_server(state, server.url(), {}));
  const json::Value hold = server.control("hold", {{"match", kGetManifest}});
  server.control("fail", {{"match", kGetManifest}});
  std::string failure;
  std::jthread tried([&] { failure = outcome(run_sync(state)); });
  server.control("reached", hold);
  // Has to happen while the request is held, so that the failure arrives after the settings have
  // changed.
  must(put_back_server(state));
  server.control("release", hold);
  // The other thread writes failure, so it is read only after the join.
  tried.join();

  EXPECT_NE(failure, "ok");
  EXPECT_EQ(sync_status_snapshot(state).last_error, std::nullopt);
}

TEST_F(Background, SavesOnlyAServerThatTheCoreAccepts) {
  must(set_server(state, " https://sync.example.com/// ", {}));
  // A refused address leaves the one saved before in place.
  EXPECT_FALSE(set_server(state, "http://other.example.com", {}));
  EXPECT_EQ(load_saved(state.data_dir).server_url, "https://sync.example.com");
  EXPECT_THAT(split_pins(" a,,b\u00a0c, "), testing::ElementsAre("a", "b", "c"));
}

TEST(SavedSettings, AnythingButOneValidObjectGivesTheDefaults) {
  const TempFolder folder;
  const auto last_sync = [&](const char* text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is loaded.
    std::ofstream(folder / "sync.json") << text;
    return load_saved(folder.path()).last_sync_at;
  };
  EXPECT_EQ(last_sync(R"({"other":[],"last_sync_at":7})"), 7U);
  // One wrong type or trailing character discards the whole file, even a good last_sync_at.
  // Unknown keys, as above, do not.
  for (const char* text :
       {R"({"last_sync_at":7}x)", R"({"last_sync_at":7,"pins":1})", "[null,[],7,null]", ""}) {
    EXPECT_EQ(last_sync(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tindrell::test
