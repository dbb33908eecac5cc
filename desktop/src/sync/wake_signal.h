#pragma once

#include "qx-base/clock.h"
#include "qx-base/guarded.h"

namespace tindrell::desktop {

/// Wakes one waiting thread. A wake-up that finds nobody waiting is kept; several count as one.
class WakeSignal {
 public:
  void wake();

  /// Waits for a wake-up, but no longer than `limit`. False when `stop` ended the wait.
  bool wait(Clock& clock, Clock::Duration limit, const std::stop_token& stop);

 private:
  Guarded<std::stop_source> woken_;
};

}  // namespace tindrell::desktop
