/*
 * Takes the process from its first steps to an exit status. `run_program` prepares the process,
 * starts the file reader, finds the data folder and opens the window; `run_in` then builds the
 * `App` and runs the window with it. Folder, window and setup pass their errors on as `Result`, so
 * whichever fails first is logged and turned into a failure status at the end of `run_program`.
 */
#include "desktop/src/program.h"

#include <cstdlib>

#include "desktop/src/commands/dispatcher.h"
#include "desktop/src/embedded_files.h"
#include "desktop/src/identity.h"
#include "desktop/src/locking.h"
#include "desktop/src/qr/setup_file.h"
#include "desktop/src/startup.h"
#include "platform/environment.h"
#include "platform/memory.h"
#include "platform/pin_dialog.h"
#include "qx-base/log.h"
#include "qx-ffi/bridge/host_manifests.h"

namespace tindrell::desktop {
namespace {

// The page loads only its own files and inline pictures, and talks only to the command channel.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src ipc: http://ipc.localhost";

Result<std::unique_ptr<platform::Window>> open_main_window(const std::filesystem::path& data_dir) {
  const std::filesystem::path state = TRY(platform::state_folder());
  return platform::open_window({.identifier = std::string(kIdentifier),
                                .title = std::string(kProductName),
                                .size = {1040, 680},
                                .minimum_size = {760, 480},
                                .content_security_policy = kContentSecurityPolicy,
                                .files = embedded_files(),
                                .storage_folder = state / kIdentifier / "window",
                                .data_folder = data_dir});
}

Result<int> run_in(platform::Window& window, const std::filesystem::path& data_dir,
                   platform::IsolatedWork& file_reader, Clock& clock,
                   const UpdateSource& update_source) {
  const auto session = platform::open_session_monitor();
  const auto data_protection = platform::make_data_protection();
  const auto pin_prompt = platform::make_pin_dialog();
  const Services services{.clock = clock,
                          .shell = window,
                          .clipboard = window.clipboard(),
                          .session = *session,
                          .data_protection = *data_protection,
                          .pin_prompt = *pin_prompt,
                          .file_reader = file_reader,
                          .update_source = update_source};

  // Declared last, so that it is destroyed first: its tasks have stopped before the session
  // monitor, data protection and PIN prompt go away.
  const std::unique_ptr<App> app = TRY(setup_app(services, data_dir));
  return window.run({
      .invoke = [&app](platform::Invoke invoke) { invoke_handler(*app, std::move(invoke)); },
      .terminate = [&app] { quit(*app); },
  });
}

}  // namespace

int run_program(Clock& clock, const UpdateSource& update_source) {
  platform::ignore_broken_pipes();
  platform::protect_memory();
  register_native_host_in_snap();
  // Has to come before the window and `setup_app`: the reader's process must split off while this
  // one has no vault open and no second thread.
  const auto file_reader = start_file_reader();
  const auto data_dir = find_data_dir();
  // Without a data folder, its error takes the window's place. A window therefore implies a
  // folder, and `*data_dir` below needs no test of its own.
  const auto window = data_dir ? open_main_window(*data_dir) : fail(data_dir.error());
  // The program that runs on the folder already shows its window in place of this one.
  if (window && !*window) return EXIT_SUCCESS;
  const Result<int> status = window
                                 ? run_in(**window, *data_dir, *file_reader, clock, update_source)
                                 : fail(window.error());
  // Tests whether there is a status, not whether it is zero: a status of 3 from the window is
  // returned here too.
  if (status) return *status;

  log_line("error while running Tindrell: " + status.error());
  if (window) (*window)->show_failure(status.error());
  return EXIT_FAILURE;
}

}  // namespace tindrell::desktop
