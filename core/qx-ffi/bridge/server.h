#pragma once

#include <atomic>
#include <list>
#include <thread>

#include "platform/ipc.h"
#include "qx-ffi/bridge/state.h"

namespace tindrell {

/// Serves the per-user pipe with a thread for each connection, so that a stalled client holds up
/// nobody. Destroying it closes them all without waiting for any client.
class IpcServer {
 public:
  static platform::IoResult<std::unique_ptr<IpcServer>> start(BridgeState& bridge,
                                                              const std::string& pipe_name);

 private:
  struct Worker {
    std::atomic<bool> finished = false;
    std::jthread thread;
  };

  IpcServer(BridgeState& bridge, std::unique_ptr<platform::IpcListener> listener);
  void run_ipc_server(const std::stop_token& stop);
  void start_worker(std::unique_ptr<platform::IpcConnection> pipe);

  BridgeState& bridge_;
  std::unique_ptr<platform::IpcListener> listener_;
  /// Belongs to the accepting thread.
  std::list<Worker> workers_;
  std::jthread accepting_;
};

}  // namespace tindrell
