#pragma once

#include "qx-ffi/core.h"
#include "qx-ffi/onboarding/pending_setup.h"

// A join by code, on the device that has no account yet. approval.h is the other side.
//
//     joining device               server                approving device
//     start_join ---- opens ---->    |
//         '------------ the join code, by hand or camera ----> |
//     poll_join <------------------- | <--- one-time key ----- begin_approval
//                        the user compares six digits
//     poll_join <------------------- | <- sealed setup code -- complete_approval

namespace tindrell {

struct JoinOffer {
  SecretText join_code;
  int64_t expires_at = 0;
};

/// Points the core at the server, without pins, and opens a rendezvous there. Only a success
/// replaces an earlier join.
CoreResult<JoinOffer> start_join(Core& core, std::string server_url);

struct JoinProgress {
  /// The digits to compare, once a device has answered.
  std::optional<std::string> code;
  /// What that device sent. With it the join is over.
  std::optional<PendingSetup> setup;
};

/// A failed request leaves the join to be polled again. An expired rendezvous ends it, and so does
/// any answer that is not to be trusted.
CoreResult<JoinProgress> poll_join(Core& core);

/// Forgets the join in progress, on either side.
void cancel_join(Core& core);

}  // namespace tindrell
