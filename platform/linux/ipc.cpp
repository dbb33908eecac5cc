#include "platform/ipc.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/linux/socket_connection.h"

// The pipe is a Unix socket. Beside it lies a lock file that the serving program holds: the kernel
// lets go of it however that program ends, which tells a live socket from one left behind.

namespace tindrell::platform {
namespace {

constexpr mode_t kUserOnly = S_IRUSR | S_IWUSR;

IoResult<Descriptor> open_at(int folder, const std::string& name, int flags) {
  return Descriptor(
      TRY(system_call([&] { return openat(folder, name.c_str(), flags | O_CLOEXEC, kUserOnly); })));
}

IoResult<Descriptor> new_socket(int flags = 0) {
  return Descriptor(
      TRY(system_call([=] { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0); })));
}

IoResult<Descriptor> open_socket_folder() {
  if (const auto runtime = runtime_folder()) return open_file(*runtime, O_PATH);

  const Result<std::filesystem::path> state = state_folder();
  if (!state) return fail(IoError{.text = state.error()});
  const std::filesystem::path path = *state / "tindrell-ipc";
  TRY(create_private_folder(path));
  Descriptor folder = TRY(open_file(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
  TRY(system_call([&] { return fchmod(folder.get(), S_IRWXU); }));
  return folder;
}

/// Calls `bind` or `connect` for `base` followed by `rest`. An address holds only 107 bytes, and
/// going through an open descriptor keeps it short however long the real path is.
template <auto call>
IoResult<void> with_address(const Descriptor& socket, const Descriptor& base,
                            std::string_view rest) {
  sockaddr_un address{.sun_family = AF_UNIX};
  fmt::format_to_n(address.sun_path, sizeof address.sun_path - 1, "/proc/self/fd/{}{}", base.get(),
                   rest);
  const auto* general = reinterpret_cast<const sockaddr*>(&address);
  TRY(system_call([&] { return call(socket.get(), general, sizeof address); }));
  return {};
}

IoResult<void> check_pipe_peer(const Descriptor& socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  TRY(system_call([&] { return getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size); }));
  if (peer.uid != geteuid()) {
    return fail(
        IoError{make_error_code(std::errc::permission_denied), "IPC peer is a different user"});
  }
  return {};
}

class SocketListener final : public IpcListener {
 public:
  SocketListener(Descriptor folder, std::string name, Descriptor lock)
      : folder_(std::move(folder)), name_(std::move(name)), lock_(std::move(lock)) {}
  ~SocketListener() override { unlinkat(folder_.get(), name_.c_str(), 0); }

  /// Readies the socket under a short name of its own, then moves it over any that was left behind.
  IoResult<void> listen() {
    struct stat lock_status{};
    TRY(system_call([&] { return fstat(lock_.get(), &lock_status); }));
    const std::string draft = fmt::format(".tindrell-{}", lock_status.st_ino);
    const int folder = folder_.get();
    unlinkat(folder, draft.c_str(), 0);
    socket_ = TRY(new_socket());
    TRY(with_address<bind>(socket_, folder_, "/" + draft));
    TRY(system_call([&] { return fchmodat(folder, draft.c_str(), kUserOnly, 0); }));
    TRY(system_call([&] { return ::listen(socket_.get(), SOMAXCONN); }));
    TRY(system_call([&] { return renameat(folder, draft.c_str(), folder, name_.c_str()); }));
    return {};
  }

  IoResult<std::unique_ptr<IpcConnection>> accept(std::stop_token stop) override {
    const std::stop_callback on_stop(stop, [this] { shutdown(socket_.get(), SHUT_RDWR); });
    for (;;) {
      const IoResult<int> accepted =
          system_call([&] { return accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC); });
      Descriptor client(accepted.value_or(-1));
      if (stop.stop_requested()) return nullptr;
      if (!accepted) return fail(accepted.error());
      if (check_pipe_peer(client)) return std::make_unique<SocketConnection>(std::move(client));
    }
  }

 private:
  Descriptor folder_;
  std::string name_;
  Descriptor lock_;
  Descriptor socket_;
};

}  // namespace

IoResult<std::unique_ptr<IpcListener>> listen_ipc(const std::string& name) {
  Descriptor folder = TRY(open_socket_folder());
  Descriptor lock = TRY(open_at(folder.get(), name + ".lock", O_RDWR | O_CREAT | O_NOFOLLOW));
  const IoResult<int> held = system_call([&] { return flock(lock.get(), LOCK_EX | LOCK_NB); });
  if (!held) {
    const bool taken = held.error().code == std::errc::operation_would_block;
    return fail(taken ? IoError{make_error_code(std::errc::address_in_use)} : held.error());
  }
  auto listener = std::make_unique<SocketListener>(std::move(folder), name, std::move(lock));
  TRY(listener->listen());
  return listener;
}

IoResult<std::unique_ptr<IpcConnection>> connect_ipc(const std::string& name) {
  const Descriptor folder = TRY(open_socket_folder());
  const Descriptor file = TRY(open_at(folder.get(), name, O_PATH));
  // Blocks only once connected: a server with a full queue is a failure, not a wait.
  Descriptor socket = TRY(new_socket(SOCK_NONBLOCK));
  TRY(with_address<connect>(socket, file, ""));
  TRY(system_call([&] { return fcntl(socket.get(), F_SETFL, 0); }));
  TRY(check_pipe_peer(socket));
  return std::make_unique<SocketConnection>(std::move(socket));
}

}  // namespace tindrell::platform
