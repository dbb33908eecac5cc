#pragma once

// "Add a device" shows a ticket that approves whoever presents it. Its id waits in
// `SyncState::pending_ticket`, so that the ticket does not outlive the screen that shows it.

namespace tindrell::desktop {

struct SyncState;

/// Withdraws the pending ticket, if there is one. A failure is logged and leaves it to expire.
void revoke_enrollment_ticket(SyncState& sync);

/// What follows a lock: ends any join in progress and withdraws the ticket.
void revoke_ticket_task(SyncState& sync);

/// The same before quitting, given up without a word after two seconds.
void revoke_ticket_with_deadline(SyncState& sync);

}  // namespace tindrell::desktop
