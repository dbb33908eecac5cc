#include "desktop/src/autolock.h"

#include "desktop/src/locking.h"

namespace tindrell::desktop {
namespace {

using namespace std::chrono_literals;

constexpr auto kTick = 5s;
/// A tick that comes later than this after the one before means that the computer slept.
constexpr auto kLongestGap = 35s;

/// Both clocks: the monotonic one may stand still during sleep, and the wall clock may be set back.
struct Moment {
  explicit Moment(const Clock& clock) : wall(clock.wall()), monotonic(clock.monotonic()) {}

  Clock::Duration since(const Moment& earlier) const {
    return std::max(wall - earlier.wall, monotonic - earlier.monotonic);
  }

  Clock::Duration wall;
  Clock::Duration monotonic;
};

uint64_t idle_seconds(App& app) {
  if (const auto idle = app.session.idle_time()) return *idle / 1s;
  const uint64_t last_activity = app.last_activity;
  return std::max(app.clock.unix_now(), last_activity) - last_activity;
}

std::optional<LockReason> reason_to_lock(App& app, Clock::Duration gap) {
  if (gap > kLongestGap) return LockReason::Sleep;
  if (app.session.screen_locked()) return LockReason::ScreenLocked;
  if (idle_seconds(app) / 60 >= app.idle_minutes) return LockReason::Idle;
  return std::nullopt;
}

void autolock_loop(App& app, Moment previous, const std::stop_token& stop) {
  while (app.clock.sleep_until(previous.monotonic + kTick, stop)) {
    const Moment now(app.clock);
    const Clock::Duration gap = now.since(std::exchange(previous, now));
    if (app.vault->is_locked()) continue;
    if (const auto reason = reason_to_lock(app, gap)) lock_and_notify(app, *reason);
  }
}

}  // namespace

Result<void> spawn_autolock(App& app) {
  return app.tasks.spawn("autolock",
                         std::bind_front(autolock_loop, std::ref(app), Moment(app.clock)));
}

}  // namespace tindrell::desktop
