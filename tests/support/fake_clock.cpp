/*
 * Sleeping threads and the test meet in one guarded state: registering a deadline and advancing
 * the time both wake all waiters, who then check their own condition again.
 */
#include "tests/support/fake_clock.h"

namespace tindrell::test {

bool FakeClock::sleep_until(Duration deadline, std::stop_token stop) {
  auto state = state_.lock();
  const auto entry = state->deadlines.insert(deadline);
  changed_.notify_all();
  changed_.wait(state.native(), stop, [&] { return state->monotonic >= deadline; });
  state->deadlines.erase(entry);
  return !stop.stop_requested();
}

void FakeClock::advance(Duration time) {
  const auto state = state_.lock();
  state->wall += time;
  state->monotonic += time;
  changed_.notify_all();
}

void FakeClock::await_sleepers(size_t count) {
  auto state = state_.lock();
  changed_.wait(state.native(), [&] {
    // upper_bound leaves out deadlines already reached, whose sleepers may not have erased them
    // yet: at time 5, deadlines 5, 5 and 8 count as one sleeper.
    const auto ahead = state->deadlines.upper_bound(state->monotonic);
    return static_cast<size_t>(std::distance(ahead, state->deadlines.end())) >= count;
  });
}

void FakeClock::await_timer(Duration time) {
  auto state = state_.lock();
  changed_.wait(state.native(), [&] { return state->deadlines.contains(state->monotonic + time); });
}

}  // namespace tindrell::test
