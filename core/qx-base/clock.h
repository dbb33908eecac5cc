#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>

namespace tindrell {

/// Every reading of the time and every timer goes through here, so that tests need not wait.
class Clock {
 public:
  using Duration = std::chrono::milliseconds;

  virtual ~Clock() = default;

  /// Since 1970. Jumps when the clock is set and when the computer sleeps.
  virtual Duration wall() const = 0;
  /// Since some fixed moment. Never goes back.
  virtual Duration monotonic() const = 0;
  /// Waits until `monotonic()` reaches `deadline`; false when a stop was requested first.
  virtual bool sleep_until(Duration deadline, std::stop_token stop) = 0;

  bool sleep_for(Duration time, std::stop_token stop);
  /// Whole Unix seconds; 0 when the clock reads before 1970.
  uint64_t unix_now() const;
};

Clock& system_clock();

/// Such as 2024-01-31T12:00:00Z; empty after the year 9999.
std::string format_rfc3339(uint64_t unix_seconds);

}  // namespace tindrell
