#include "desktop/src/locking.h"

#include "desktop/src/enrollment_ticket.h"

namespace tindrell::desktop {

void lock_vault(App& app) {
  app.vault->lock();
  app.shell.forget_page();
}

void lock_and_notify(App& app, LockReason reason) {
  app.vault->lock();
  // Should the task not start, the ticket stays pending for the next lock or for quitting.
  std::ignore =
      app.tasks.spawn("revoke-ticket", [&app](std::stop_token) { revoke_ticket_task(*app.sync); });
  app.emit("locked", reason);
  app.shell.forget_page();  // After the event, which the page hears before it goes.
}

void quit(App& app) {
  app.vault->lock();
  app.shell.end_page();  // The program goes next, so no page takes the place of this one.
  revoke_ticket_with_deadline(*app.sync);
  app.shell.exit(0);
}

}  // namespace tindrell::desktop
