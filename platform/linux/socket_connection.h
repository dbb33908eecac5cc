/*
 * Carries IPC bytes over a socket that it owns; a call may move fewer bytes than it was given.
 */
#pragma once

#include <sys/socket.h>

#include "platform/ipc.h"
#include "platform/linux/descriptor.h"

namespace tindrell::platform {

class SocketConnection final : public IpcConnection {
 public:
  explicit SocketConnection(Descriptor socket) : socket_(std::move(socket)) {}

  IoResult<size_t> read_some(std::span<uint8_t> buffer) override {
    return system_call([&] { return recv(socket_.get(), buffer.data(), buffer.size(), 0); });
  }
  IoResult<size_t> write_some(ByteView bytes) override {
    // With MSG_NOSIGNAL a vanished peer gives an error instead of a SIGPIPE that would end the
    // process.
    return system_call(
        [&] { return send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL); });
  }
  // Wakes a recv blocked on another thread, yet keeps the descriptor open so that its number
  // cannot be reused meanwhile.
  void interrupt() override { shutdown(socket_.get(), SHUT_RDWR); }

 private:
  Descriptor socket_;
};

}  // namespace tindrell::platform
