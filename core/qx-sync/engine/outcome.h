#pragma once

#include "qx-sync/error.h"

// A sync goes on past what the server refuses, so that one vault or one item cannot hold back the
// others. It still fails at the end, with the failure that matters most.

namespace tindrell {

/// Whether nothing further of the exchange can go right after `error`: no answer came, the server
/// is overloaded (429, 502, 503, 504), the session or the device is no longer accepted, or the
/// local store failed. Any other error, such as a server's refusal of one item, concerns only the
/// work that met it.
bool ends_exchange(const SyncError& error);

/// The failures of work that goes on by itself, and the one that they add up to: an error that
/// ends the exchange, else the first integrity alarm, else the first of the others.
class Outcome {
 public:
  /// False when `result` ends the exchange, after which nothing more should be tried.
  bool add(const SyncResult<void>& result);
  /// Success when nothing failed.
  SyncResult<void> result() const;

 private:
  std::optional<SyncError> kept_;
};

}  // namespace tindrell
