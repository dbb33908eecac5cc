#include "desktop/src/locking.h"

namespace tindrell::desktop {

void lock_and_notify(App& app, LockReason reason) {
  app.vault->lock();
  app.emit("locked", reason);
}

void quit(App& app) {
  app.vault->lock();
  app.shell.exit(0);
}

}  // namespace tindrell::desktop
