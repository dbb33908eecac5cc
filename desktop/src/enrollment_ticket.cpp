/*
 * Withdraws the pending enrollment ticket on the server, either with the usual HTTP timeout or
 * within the short time allowed at quitting. The variants share one path: take the id out of its
 * slot, send the request, log a failure.
 */
#include "desktop/src/enrollment_ticket.h"

#include "desktop/src/sync/state.h"
#include "qx-base/log.h"
#include "qx-ffi/onboarding/join.h"
#include "qx-ffi/onboarding/setup_material.h"

namespace tindrell::desktop {
namespace {

constexpr std::chrono::seconds kQuitDeadline{2};

/// The id leaves its slot first, so that overlapping withdrawals send one request between them.
CoreResult<void> withdraw_pending(SyncState& sync, Clock::Duration timeout) {
  // The slot is locked for this statement alone, so the request below does not hold up others who
  // need it.
  const std::optional<Uuid> ticket_id = std::exchange(*sync.pending_ticket.lock(), std::nullopt);
  if (!ticket_id) return {};
  return withdraw_ticket(sync.core, *ticket_id, timeout);
}

void report(const CoreResult<void>& withdrawn) {
  if (withdrawn) return;
  log_line("could not revoke the enrollment ticket: " + to_string(withdrawn.error()));
}

}  // namespace

void revoke_enrollment_ticket(SyncState& sync) {
  report(withdraw_pending(sync, kHttpTimeout));
}

void revoke_ticket_task(SyncState& sync) {
  cancel_join(sync.core);
  revoke_enrollment_ticket(sync);
}

void revoke_ticket_with_deadline(SyncState& sync) {
  const Clock& clock = system_clock();  // The one that requests time out by.
  // The count starts before `cancel_join`, so time spent there uses up the deadline too.
  const Clock::Duration deadline = clock.monotonic() + kQuitDeadline;
  cancel_join(sync.core);
  const CoreResult<void> withdrawn = withdraw_pending(sync, kQuitDeadline);
  // A refusal after half a second is logged; a request that ran into its two-second timeout is
  // not.
  if (clock.monotonic() < deadline) report(withdrawn);
}

}  // namespace tindrell::desktop
