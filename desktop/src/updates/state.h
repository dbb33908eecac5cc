#pragma once

#include <atomic>

#include "desktop/src/updates/manifest.h"
#include "qx-base/guarded.h"

namespace tindrell::desktop {

struct UpdateState {
  struct Findings {
    /// Unix seconds of the last check, failed or not.
    std::optional<uint64_t> checked_at;
    /// Outlasts a failed check.
    std::optional<Update> offered;
    std::optional<std::string> last_error;
  };

  /// Whether the program checks by itself.
  std::atomic<bool> check_updates = true;
  Guarded<Findings> findings;
};

}  // namespace tindrell::desktop
