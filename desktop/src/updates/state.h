#pragma once

#include <atomic>

namespace tindrell::desktop {

struct UpdateState {
  /// Whether the program checks by itself.
  std::atomic<bool> check_updates = true;
};

}  // namespace tindrell::desktop
