/*
 * Implements the clock on the standard library. Wall time comes from system_clock, while
 * steady_clock serves both the monotonic readings and the waits, so a deadline computed from one
 * fits the other. The base class helpers use only the virtual calls, so another Clock gets them
 * unchanged.
 */
#include "qx-base/clock.h"

#include <fmt/core.h>

#include <condition_variable>
#include <mutex>

namespace tindrell {
namespace {

using std::chrono::duration_cast;

class SystemClock final : public Clock {
 public:
  Duration wall() const override {
    return duration_cast<Duration>(std::chrono::system_clock::now().time_since_epoch());
  }

  Duration monotonic() const override {
    return duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
  }

  bool sleep_until(Duration deadline, std::stop_token stop) override {
    std::mutex mutex;
    std::unique_lock lock(mutex);
    // Nothing notifies this local condition variable and the predicate stays false, so the wait
    // ends only at the deadline or through the stop token.
    std::condition_variable_any().wait_until(
        lock, stop, std::chrono::steady_clock::time_point(deadline), [] { return false; });
    return !stop.stop_requested();
  }
};

}  // namespace

bool Clock::sleep_for(Duration time, std::stop_token stop) {
  return sleep_until(monotonic() + time, std::move(stop));
}

uint64_t Clock::unix_now() const {
  const auto seconds = duration_cast<std::chrono::seconds>(wall()).count();
  return seconds > 0 ? static_cast<uint64_t>(seconds) : 0;
}

Clock& system_clock() {
  static SystemClock clock;
  return clock;
}

std::string format_rfc3339(uint64_t unix_seconds) {
  constexpr uint64_t kEndOfYear9999 = 253'402'300'799;
  if (unix_seconds > kEndOfYear9999) return {};
  const std::chrono::sys_seconds time{std::chrono::seconds(unix_seconds)};
  // For example, 90061 falls on day 1, 1970-01-02, and leaves 3661 seconds, which gives
  // 1970-01-02T01:01:01Z.
  const auto midnight = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date(midnight);
  const std::chrono::hh_mm_ss of_day(time - midnight);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                     of_day.hours().count(), of_day.minutes().count(), of_day.seconds().count());
}

}  // namespace tindrell
