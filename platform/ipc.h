#pragma once

#include <stop_token>

#include "platform/byte_stream.h"

// The per-user pipe between the native-messaging host and the desktop program. Each end refuses a
// peer that runs as another user.

namespace tindrell::platform {

/// `TINDRELL_IPC_DIR` unless it is empty, else `USERNAME`, else "user", with "_" for every
/// character that is not an ASCII letter or digit.
std::string ipc_name_suffix();

/// "tindrell-nmh-" and the suffix.
std::string ipc_pipe_name();

class IpcConnection : public ByteStream {
 public:
  /// Ends every read and write, waiting or still to come. Any thread may call it.
  virtual void interrupt() = 0;
};

/// The serving end. The pipe's name is free again once this is gone, or its process is.
class IpcListener {
 public:
  virtual ~IpcListener() = default;

  /// Waits for the next client of this user; null once a stop is requested.
  virtual IoResult<std::unique_ptr<IpcConnection>> accept(std::stop_token stop) = 0;
};

/// Fails with `std::errc::address_in_use` when another running program serves the pipe.
IoResult<std::unique_ptr<IpcListener>> listen_ipc(const std::string& name);

/// Fails at once when nobody serves the pipe.
IoResult<std::unique_ptr<IpcConnection>> connect_ipc(const std::string& name);

}  // namespace tindrell::platform
