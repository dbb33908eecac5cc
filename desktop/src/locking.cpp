#include "desktop/src/locking.h"

#include "desktop/src/enrollment_ticket.h"

namespace tindrell::desktop {

void lock_and_notify(App& app, LockReason reason) {
  app.vault->lock();
  // Should the task not start, the ticket stays pending for the next lock or for quitting.
  std::ignore =
      app.tasks.spawn("revoke-ticket", [&app](std::stop_token) { revoke_ticket_task(*app.sync); });
  app.emit("locked", reason);
}

void quit(App& app) {
  app.vault->lock();
  revoke_ticket_with_deadline(*app.sync);
  app.shell.exit(0);
}

}  // namespace tindrell::desktop
