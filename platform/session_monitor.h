#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace tindrell::platform {

/// What the desktop knows about its user. One thread at a time may ask; a service that does not
/// answer within a second or two counts as absent.
class SessionMonitor {
 public:
  virtual ~SessionMonitor() = default;

  /// The time since the last keyboard or pointer input to any program; none when nothing can tell.
  virtual std::optional<std::chrono::milliseconds> idle_time() = 0;

  /// False also when nothing can tell.
  virtual bool screen_locked() = 0;
};

/// Watches the session that this process runs in. Part of the `platform_shell` library.
std::unique_ptr<SessionMonitor> open_session_monitor();

}  // namespace tindrell::platform
