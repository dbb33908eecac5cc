/*
 * Checks what locks the vault: idleness, sleep, the screen lock, the tray and the lock command.
 * The fake session supplies the desktop's idle time and screen state, and the fake clock drives
 * the checks. Events sent to the page are collected by TestApp, and expect_lock empties them so
 * that a test can go through several locks.
 */
#include "tests/desktop/test_app.h"

namespace tindrell::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

class Locking : public TestApp {
 protected:
  Locking() { create_vault(); }

  /// The page's process goes with every lock, so that what it held goes too.
  void expect_lock(const char* reason) {
    EXPECT_THAT(take_locks(), ElementsAre(reason));
    EXPECT_TRUE(locked());
    EXPECT_EQ(shell_.times_page_forgotten.exchange(0), 1);
  }
};

TEST_F(Locking, TheDesktopsIdleTimeCountsAndNotOurOwn) {
  *session_.idle.lock() = 10min - 1ms;
  clock_->pass(1h);
  EXPECT_FALSE(locked());

  // Touching does not help here: the desktop's idle time of almost ten minutes exceeds the new
  // limit of nine.
  value("touch");
  value("set_idle_minutes", {{"minutes", 9}});
  clock_->pass(5s);
  expect_lock("idle");
}

TEST_F(Locking, WithoutAnIdleTimeTheLastActivityCounts) {
  clock_->pass(9min);
  value("touch");
  clock_->pass(10min - 1s);
  EXPECT_FALSE(locked());
  clock_->pass(1s);
  expect_lock("idle");

  clock_->pass(1h);
  // Unlocking counts as activity. Otherwise the hour spent locked would lock the vault again at
  // once.
  unlock();
  clock_->pass(9min);
  EXPECT_THAT(take_locks(), IsEmpty());
}

TEST_F(Locking, SleepComesBeforeTheScreenLockAndThatBeforeIdleness) {
  *session_.idle.lock() = 1h;
  session_.locked = true;
  clock_->leap(36s);
  expect_lock("sleep");

  unlock();
  clock_->pass(5s);
  expect_lock("screen-locked");

  // A vault that is already locked reports nothing more.
  clock_->leap(1h);
  clock_->pass(1min);
  EXPECT_THAT(take_locks(), IsEmpty());
}

TEST_F(Locking, EitherClockCanTellOfSleep) {
  clock_->leap(35s);
  clock_->shift_wall(-1h);
  clock_->pass(5s);
  EXPECT_FALSE(locked());

  // With the five seconds below the wall clock gains 35.001 seconds, just over the limit, while a
  // leap of exactly 35 did not count.
  clock_->shift_wall(30s + 1ms);
  clock_->pass(5s);
  expect_lock("sleep");

  unlock();
  clock_->shift_wall(-1h);
  clock_->leap(36s);
  expect_lock("sleep");
}

TEST_F(Locking, AHugeStoredLimitDoesNotWrapAround) {
  // The number is 2^62. Times 60 it is 15 * 2^64, which wraps to 0 in 64 bits, and a limit of 0
  // seconds would lock at once.
  put_file("settings.json", R"({"idle_minutes":4611686018427387904})");
  must(restart());
  unlock();
  clock_->pass(1min);
  EXPECT_FALSE(locked());
}

TEST_F(Locking, TheTrayOpensLocksAndQuits) {
  must(shell_.click_tray("Open Tindrell"));
  EXPECT_EQ(shell_.times_brought_forward, 1);
  EXPECT_FALSE(locked());

  // The second round starts locked, and a manual lock is still reported and still forgets the
  // page.
  for (int again = 0; again < 2; ++again) {
    must(shell_.click_tray("Lock"));
    expect_lock("manual");
  }

  unlock();
  must(shell_.click_tray("Quit"));
  EXPECT_TRUE(locked());
  EXPECT_THAT(take_locks(), IsEmpty());
  EXPECT_EQ(shell_.times_page_ended, 1);
  EXPECT_EQ(shell_.times_page_forgotten, 0);  // Which would start a page on the way out.
  EXPECT_EQ(exit_status_, 0);
}

TEST_F(Locking, TheLockCommandForgetsThePageWithoutAnEvent) {
  value("lock");
  EXPECT_TRUE(locked());
  EXPECT_THAT(take_locks(), IsEmpty());
  EXPECT_EQ(shell_.times_page_forgotten, 1);
}

}  // namespace
}  // namespace tindrell::test
