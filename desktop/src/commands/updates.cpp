#include "desktop/src/commands/updates.h"

#include "desktop/src/settings.h"
#include "desktop/src/updates/updater.h"

namespace tindrell::desktop {
namespace {

Result<void> install(App& app, const Update& update) {
  const auto progress = [&app](uint64_t received, std::optional<uint64_t> total) {
    app.emit("update-progress", std::vector<std::optional<uint64_t>>{received, total});
  };
  platform::Installer installer = TRY(
      download_update(app.update_source, update, app.data_dir, progress, app.tasks.stop_token()));
  // The page's processes end with the program. Should the installer not start, the page stays to
  // say why, and goes with the next lock.
  app.vault->lock();
  TRY(installer.start());
  app.shell.exit(0);
  return {};
}

}  // namespace

Result<void> set_update_checks(App& app, bool enabled) {
  app.updates.check_updates = enabled;
  return write_settings(app);
}

Result<void> install_update(App& app) {
  const std::optional<Update> shown = app.updates.findings.lock()->offered;
  if (!shown) return fail("No update to install. Check again.");
  const std::optional<Update> update = TRY(find_update(app.update_source, app.tasks.stop_token()));
  if (!update || update->version != shown->version) {
    return fail("That update is no longer offered. Check again.");
  }
  return as_text(install(app, *update), "The update couldn't be installed: ");
}

}  // namespace tindrell::desktop
