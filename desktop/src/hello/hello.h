#pragma once

#include <atomic>

#include "desktop/src/hello/error.h"
#include "desktop/src/hello/record.h"
#include "qx-base/clock.h"
#include "qx-ffi/core.h"

namespace tindrell::desktop {

struct HelloStatus {
  bool available = false;
  bool enabled = false;
  /// Enabled, and the master password is not due.
  bool offered = false;

  static constexpr auto json_record() {
    using json::member;
    return json::record("HelloStatus", member("available", &HelloStatus::available),
                        member("enabled", &HelloStatus::enabled),
                        member("offered", &HelloStatus::offered));
  }
};

/// Unlocking without the master password. The core's local unlock key is sealed under a signature
/// that only the user's key credential can make, so neither the data folder nor the system's key
/// store opens the vault alone.
///
/// `turn_on` and `unlock` wait for the user; a stop dismisses the prompt.
class Hello {
 public:
  Hello(std::filesystem::path data_dir, Core& core, const Clock& clock,
        std::unique_ptr<platform::KeyCredentialManager> credentials);

  /// Asks the system, which may take a while, and keeps the answer for `status`.
  void check_availability() { available_ = credentials_->is_supported(); }
  HelloStatus status() const;

  /// Needs the unlocked vault. Replaces whatever was set up before.
  Result<void, HelloError> turn_on(const std::stop_token& stop);
  Result<void, HelloError> turn_off();
  /// Turns Hello off when it finds that it can never unlock again.
  Result<void, HelloError> unlock(const std::stop_token& stop);

 private:
  Result<void, HelloError> unlock_with(const HelloRecord& record, const std::stop_token& stop);
  bool has_local_unlock() const;

  const std::filesystem::path data_dir_;
  Core& core_;
  const Clock& clock_;
  const std::unique_ptr<platform::KeyCredentialManager> credentials_;
  std::atomic<bool> available_ = false;
};

}  // namespace tindrell::desktop
