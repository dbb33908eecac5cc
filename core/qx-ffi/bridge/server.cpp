/*
 * Serves the pipe's clients: one thread accepts connections, and each client gets a worker thread
 * that reads a framed message, has the bridge handle it and writes the reply back. The accepting
 * thread alone adds and removes workers, so the list needs no lock. A stop request interrupts the
 * pipe of each running worker, so that destruction can join the threads.
 */
#include "qx-ffi/bridge/server.h"

#include <system_error>

#include "platform/environment.h"
#include "platform/frame.h"
#include "qx-base/log.h"
#include "qx-ffi/bridge/broker.h"

namespace tindrell {
namespace {

constexpr std::chrono::seconds kAcceptRetryPause{1};

/// Never inlined, so that all of its stack lies where `scrub_stack` reaches.
[[gnu::noinline]] bool serve_message(BridgeState& bridge, ConnectionState& connection,
                                     platform::IpcConnection& pipe) {
  const auto frame = platform::read_frame(pipe);
  // A read error and a read that yields no frame both end the connection.
  if (!frame || !*frame) return false;
  const Reply reply = handle_bridge_message(bridge, connection, **frame);
  return platform::write_frame(pipe, json::write_secret(reply)).has_value();
}

/// One message at a time, until the client leaves or breaks the framing. Neither is worth a line
/// in the log.
void serve_ipc_connection(BridgeState& bridge, std::unique_ptr<platform::IpcConnection> pipe,
                          const std::stop_token& stop) {
  // A read may block for as long as the client is silent, so the stop has to come in from outside
  // the loop. Declared after `pipe`, the callback is gone before the pipe is.
  const std::stop_callback on_stop(stop, [&pipe] { pipe->interrupt(); });
  ConnectionState connection;
  while (serve_message(bridge, connection, *pipe)) scrub_stack();
  // The last call returned false and skipped the loop's body, but it may have handled a message
  // too.
  scrub_stack();
}

}  // namespace

platform::IoResult<std::unique_ptr<IpcServer>> IpcServer::start(BridgeState& bridge,
                                                                const std::string& pipe_name) {
  std::unique_ptr<platform::IpcListener> listener = TRY(platform::listen_ipc(pipe_name));
  try {
    return std::unique_ptr<IpcServer>(new IpcServer(bridge, std::move(listener)));
  } catch (const std::system_error& error) {
    return fail(platform::IoError{error.code()});
  }
}

// `accepting_` is the last member, so the thread starts when the others are ready and is joined
// before they are destroyed.
IpcServer::IpcServer(BridgeState& bridge, std::unique_ptr<platform::IpcListener> listener)
    : bridge_(bridge),
      listener_(std::move(listener)),
      accepting_([this](const std::stop_token& stop) { run_ipc_server(stop); }) {}

void IpcServer::run_ipc_server(const std::stop_token& stop) {
  platform::set_thread_name("ipc-accept");
  while (!stop.stop_requested()) {
    auto client = listener_->accept(stop);
    // Erasing a worker joins its thread, which by then has nothing left to serve.
    workers_.remove_if([](const Worker& worker) { return worker.finished.load(); });
    if (!client) {
      log_line("IPC accept failed: " + to_string(client.error()));
      bridge_.clock.sleep_for(kAcceptRetryPause, stop);
    } else if (*client) {
      start_worker(*std::move(client));
    }
  }
}

void IpcServer::start_worker(std::unique_ptr<platform::IpcConnection> pipe) {
  // A list keeps this reference valid while other workers come and go.
  Worker& worker = workers_.emplace_back();
  auto serve = [this, &worker, pipe = std::move(pipe)](const std::stop_token& stop) mutable {
    platform::set_thread_name("ipc-conn");
    serve_ipc_connection(bridge_, std::move(pipe), stop);
    worker.finished = true;
  };
  try {
    worker.thread = std::jthread(std::move(serve));
  } catch (const std::system_error&) {
    // Out of threads. The connection closes, and the host reconnects with its next message.
    workers_.pop_back();
  }
}

}  // namespace tindrell
