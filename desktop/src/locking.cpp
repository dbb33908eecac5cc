#include "desktop/src/locking.h"

#include "desktop/src/enrollment_ticket.h"
#include "desktop/src/sync/state.h"

namespace tindrell::desktop {
namespace {

/// Every lock ends the page, and with it a Connect that the page had begun: the server settings
/// that the Connect replaced come back, unless the new ones have synced or taken the account.
void lock_core(App& app) {
  app.vault->lock();
  std::ignore = put_back_server(*app.sync);
}

}  // namespace

void lock_vault(App& app) {
  lock_core(app);
  app.shell.forget_page();
}

void lock_and_notify(App& app, LockReason reason) {
  lock_core(app);
  // Should the task not start, the ticket stays pending for the next lock or for quitting.
  std::ignore =
      app.tasks.spawn("revoke-ticket", [&app](std::stop_token) { revoke_ticket_task(*app.sync); });
  app.emit("locked", reason);
  app.shell.forget_page();  // After the event, which the page hears before it goes.
}

void quit(App& app) {
  lock_core(app);
  app.shell.end_page();  // The program goes next, so no page takes the place of this one.
  revoke_ticket_with_deadline(*app.sync);
  app.shell.exit(0);
}

}  // namespace tindrell::desktop
