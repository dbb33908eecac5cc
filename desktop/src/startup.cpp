/*
 * Finds the data folder and builds the running `App` on it: first the vault, then sync with this
 * device's key, then pairings, settings, the other background tasks and the tray. The first step
 * under `TRY` that fails ends the setup, which destroys the unfinished `App` and so stops the
 * tasks already begun.
 */
#include "desktop/src/startup.h"

#include <fmt/core.h>

#include "desktop/src/autolock.h"
#include "desktop/src/commands/hello.h"
#include "desktop/src/commands/sync.h"
#include "desktop/src/device_key/install.h"
#include "desktop/src/identity.h"
#include "desktop/src/settings.h"
#include "desktop/src/tray.h"
#include "desktop/src/updates/checks.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "qx-ffi/store/sqlite_store.h"

namespace tindrell::desktop {
namespace {

Result<std::shared_ptr<Core>> open_vault(const std::filesystem::path& data_dir, Clock& clock) {
  TRY(as_text(platform::create_private_folder(data_dir),
              fmt::format("cannot create the data folder {}: ", data_dir.string())));
  const std::filesystem::path file = data_dir / "vault.sqlite";
  const std::string failure = fmt::format("cannot open the vault {}: ", file.string());
  std::shared_ptr<Store> store = TRY(as_text(SqliteStore::open(file), failure));
  return as_text(Core::open(std::move(store), clock), failure);
}

// The key must be installed first, because `SyncState` takes it over, and `app.sync` must be set
// before the loop starts. The callback keeps a reference to `app`, which therefore has to stay at
// its address.
Result<void> start_sync(App& app) {
  KeyStatus key = install_device_key(*app.vault, app.data_dir, app.data_protection);
  const auto emit_sync_status = [&app](const SyncStatus& status) {
    app.emit("sync-status", status);
  };
  app.sync = std::make_unique<SyncState>(app.data_dir, *app.vault, app.clock, emit_sync_status,
                                         load_saved(app.data_dir), std::move(key));
  return spawn_sync_loop(app);
}

}  // namespace

Result<std::filesystem::path> find_data_dir() {
  // A chosen folder is used as it stands, without `kIdentifier` appended.
  if (const auto chosen = platform::environment_variable("TINDRELL_DATA_DIR")) return *chosen;
  return TRY(platform::data_folder()) / kIdentifier;
}

Result<std::unique_ptr<App>> setup_app(const Services& services,
                                       const std::filesystem::path& data_dir) {
  std::shared_ptr<Core> vault = TRY(open_vault(data_dir, services.clock));
  auto app = std::make_unique<App>(services, data_dir, std::move(vault));
  TRY(start_sync(*app));
  app->touch();
  TRY(load_pairings(*app));
  // Comes before the update and autolock tasks start, so that they find the stored `check_updates`
  // and `idle_minutes` in force.
  load_settings(*app);
  TRY(spawn_update_task(*app));
  start_ipc_server(*app);
  TRY(as_text(spawn_autolock(*app), "spawn autolock thread: "));
  TRY(app->shell.create_tray(tray_menu(*app)));
  spawn_hello_check(*app);
  return app;
}

}  // namespace tindrell::desktop
