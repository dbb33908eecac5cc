#pragma once

#include <thread>

#include "platform/linux/gobject.h"
#include "qx-base/clock.h"

namespace tindrell::platform {

/// Cancels the GIO calls that were given its `cancellable()` once the time is up.
class Deadline {
 public:
  explicit Deadline(Clock::Duration limit)
      : timer_([this, limit](std::stop_token stop) {
          if (system_clock().sleep_for(limit, std::move(stop))) g_cancellable_cancel(cancellable());
        }) {}

  GCancellable* cancellable() const { return cancellable_.get(); }
  bool passed() const { return g_cancellable_is_cancelled(cancellable()) != 0; }

 private:
  Object<GCancellable> cancellable_{g_cancellable_new()};
  std::jthread timer_;
};

}  // namespace tindrell::platform
