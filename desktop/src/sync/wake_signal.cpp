/*
 * Builds the wake-up on a stop source: a wake-up requests its stop, and the woken waiter puts in a
 * fresh one.
 */
#include "desktop/src/sync/wake_signal.h"

namespace tindrell::desktop {

void WakeSignal::wake() {
  woken_.lock()->request_stop();
}

bool WakeSignal::wait(Clock& clock, Clock::Duration limit, const std::stop_token& stop) {
  // If `stop` was already requested, this runs at once and the sleep below ends immediately.
  const std::stop_callback wake_on_stop(stop, [this] { wake(); });
  const std::stop_token woken = woken_.lock()->get_token();
  if (!clock.sleep_for(limit, woken)) *woken_.lock() = std::stop_source();
  return !stop.stop_requested();
}

}  // namespace tindrell::desktop
