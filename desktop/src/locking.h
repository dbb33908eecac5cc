#pragma once

#include "desktop/src/app.h"

// The ways of locking that the page did not ask for. Besides dropping the keys, each takes back
// what the open vault had started: a join in progress and a pending enrollment ticket.

namespace tindrell::desktop {

enum class LockReason { Idle, ScreenLocked, Sleep, Manual };

constexpr auto json_names(LockReason /*any*/) {
  return std::array{"idle", "screen-locked", "sleep", "manual"};
}

/// The keys go, and so does the page's process with whatever the page was shown or given. The
/// `lock` command locks this way; `lock_and_notify` also tells the old page first.
void lock_vault(App& app);

/// Locks and tells the page why, also when the vault was locked already. Does not wait for the
/// server.
void lock_and_notify(App& app, LockReason reason);

/// Locks and ends the program, after giving the server a moment to withdraw the ticket. The page's
/// process ends at once, and no other starts.
void quit(App& app);

}  // namespace tindrell::desktop
