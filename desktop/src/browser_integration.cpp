/*
 * Forwards the browser bridge's events to the page, and sets up the pairings and the IPC server
 * that the bridge works with. Requests that wait for the user's answer also bring the window
 * forward, while the other events leave it where it is.
 */
#include "desktop/src/browser_integration.h"

#include <fmt/core.h>

#include "desktop/src/app.h"
#include "qx-base/log.h"

namespace tindrell::desktop {
namespace {

void show_request(App& app, std::string_view event, const auto& request) {
  app.shell.bring_forward();
  app.emit(event, request);
}

}  // namespace

void AppBridgeEvents::pairing_request(const PairingRequest& request) {
  show_request(app_, "pairing-request", request);
}

void AppBridgeEvents::save_request(const SaveRequest& request) {
  show_request(app_, "save-request", request);
}

void AppBridgeEvents::passkey_request(const PasskeyRequest& request) {
  show_request(app_, "passkey-request", request);
}

void AppBridgeEvents::passkey_settled(std::string_view id) {
  app_.emit("passkey-settled", id);
}

void AppBridgeEvents::touch() {
  app_.touch();
}

Result<void> load_pairings(App& app) {
  PairingStore& pairings = app.bridge.pairings;
  // The prefix puts the file's path in front of the store's own error, so the user can tell which
  // file to look at.
  return as_text(pairings.load_pairings(app.clock),
                 fmt::format("cannot read {}: ", pairings.file().string()));
}

void start_ipc_server(App& app) {
  auto server = IpcServer::start(app.bridge, platform::ipc_pipe_name());
  if (server) {
    app.ipc_server = *std::move(server);
    return;
  }
  const std::string reason = to_string(server.error());
  log_line("browser integration disabled: " + reason);
  // An address in use means that the pipe name is taken, which gets its own sentence; other errors
  // show their reason. `ipc_server` stays null either way.
  app.ipc_error = server.error().code == std::errc::address_in_use
                      ? "Another Tindrell instance is serving the browser extension."
                      : "Browser integration could not start: " + reason;
}

}  // namespace tindrell::desktop
