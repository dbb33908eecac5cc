#pragma once

#include <condition_variable>
#include <set>

#include "qx-base/clock.h"
#include "qx-base/guarded.h"

namespace tindrell::test {

/// A clock that stands still until the test moves it.
class FakeClock final : public Clock {
 public:
  static constexpr uint64_t kStart = 1'800'000'000;

  Duration wall() const override { return state_.lock()->wall; }
  Duration monotonic() const override { return state_.lock()->monotonic; }
  bool sleep_until(Duration deadline, std::stop_token stop) override;

  /// Lets time pass, waking every sleeper whose deadline comes.
  void advance(Duration time);
  /// Sets the wall clock forward or back, as a person or a suspend would.
  void shift_wall(Duration time) { state_.lock()->wall += time; }

  /// Waits until `count` threads sleep with their deadlines still ahead.
  void await_sleepers(size_t count);
  /// Waits until a thread sleeps with exactly `time` to go.
  void await_timer(Duration time);

 private:
  struct State {
    Duration wall = std::chrono::seconds(kStart);
    Duration monotonic{};
    std::multiset<Duration> deadlines;
  };

  Guarded<State> state_;
  std::condition_variable_any changed_;
};

}  // namespace tindrell::test
