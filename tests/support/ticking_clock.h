#pragma once

#include <map>

#include "tests/support/fake_clock.h"

namespace tindrell::test {

/// A fake clock for the whole program. One leap of a minute would look to auto-lock like the
/// computer sleeping, so this one stops at each tick of the program's periodic tasks and lets them
/// finish. Other timers fire as their time comes, but are not waited for.
class TickingClock final : public Clock {
 public:
  explicit TickingClock(Duration wall = std::chrono::seconds(FakeClock::kStart));

  Duration wall() const override { return clock_.wall(); }
  Duration monotonic() const override { return clock_.monotonic(); }
  bool sleep_until(Duration deadline, std::stop_token stop) override;

  /// Time passes with the computer awake.
  void pass(Duration time);
  /// Time passes with the program suspended.
  void leap(Duration time);
  void shift_wall(Duration time) { clock_.shift_wall(time); }

 private:
  /// When each periodic task wakes next, by the name of its thread.
  using Ticks = std::map<std::string, Duration>;

  /// Waits until every periodic task is asleep.
  Duration await_next_tick();

  FakeClock clock_;
  Guarded<Ticks> ticks_;
  std::condition_variable changed_;
};

}  // namespace tindrell::test
