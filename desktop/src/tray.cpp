/*
 * Builds the tray menu and carries out its choices: a chosen item comes back through
 * `tray_menu_event` with the action it was built with.
 */
#include "desktop/src/tray.h"

#include "desktop/src/locking.h"

namespace tindrell::desktop {

void tray_menu_event(App& app, TrayAction action) {
  switch (action) {
    case TrayAction::Open: return app.shell.bring_forward();
    case TrayAction::Lock: return lock_and_notify(app, LockReason::Manual);
    case TrayAction::Quit: return quit(app);
  }
}

std::vector<platform::TrayItem> tray_menu(App& app) {
  const auto item = [&app](const char* label, TrayAction action) {
    // The item keeps a reference to `app`, which must therefore outlive the menu.
    return platform::TrayItem{label, [&app, action] { tray_menu_event(app, action); }};
  };
  return {item("Open Tindrell", TrayAction::Open), item("Lock", TrayAction::Lock),
          item("Quit", TrayAction::Quit)};
}

}  // namespace tindrell::desktop
