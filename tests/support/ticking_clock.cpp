/*
 * Wraps a fake clock so that a test's time waits for two periodic tasks, known by their threads'
 * names. Both note their next deadline as they go to sleep; the test's thread moves to the earlier
 * one and waits until both lie ahead again.
 */
#include "tests/support/ticking_clock.h"

#include <pthread.h>

#include <algorithm>
#include <ranges>

namespace tindrell::test {
namespace {

std::string thread_name() {
  std::array<char, 16> name{};
  pthread_getname_np(pthread_self(), name.data(), name.size());
  return name.data();
}

}  // namespace

// Deadlines of zero count as due, so the first wait lasts until both tasks have gone to sleep.
TickingClock::TickingClock(Duration wall) : ticks_(Ticks{{"autolock", {}}, {"updates", {}}}) {
  clock_.shift_wall(wall - clock_.wall());
}

bool TickingClock::sleep_until(Duration deadline, std::stop_token stop) {
  // The lock ends with this statement. Held during the sleep, it would keep the test's thread from
  // reading the deadlines.
  if (const auto ticks = ticks_.lock(); ticks->contains(thread_name())) {
    ticks->at(thread_name()) = deadline;
    changed_.notify_all();
  }
  return clock_.sleep_until(deadline, std::move(stop));
}

void TickingClock::pass(Duration time) {
  // With 50 seconds to pass and a tick due in 30, this leaps 30 and then at most the 20 that are
  // left.
  const Duration end = monotonic() + time;
  while (monotonic() < end) leap(std::min(await_next_tick(), end) - monotonic());
}

void TickingClock::leap(Duration time) {
  clock_.advance(time);
  await_next_tick();
}

Clock::Duration TickingClock::await_next_tick() {
  auto ticks = ticks_.lock();
  const auto earliest = [&ticks] { return std::ranges::min(std::views::values(*ticks)); };
  changed_.wait(ticks.native(), [&] { return earliest() > monotonic(); });
  return earliest();
}

}  // namespace tindrell::test
