/*
 * Joins standard input and standard output into one byte stream, where a read or write may move
 * only part of the buffer.
 */
#include <unistd.h>

#include "platform/byte_stream.h"
#include "platform/environment.h"
#include "platform/linux/descriptor.h"

namespace tindrell::platform {
namespace {

class StandardStreams final : public ByteStream {
 public:
  IoResult<size_t> read_some(std::span<uint8_t> buffer) override {
    return system_call([&] { return read(STDIN_FILENO, buffer.data(), buffer.size()); });
  }
  IoResult<size_t> write_some(ByteView bytes) override {
    return system_call([&] { return write(STDOUT_FILENO, bytes.data(), bytes.size()); });
  }
};

}  // namespace

std::unique_ptr<ByteStream> standard_streams() {
  // Unlike send, write takes no flag against SIGPIPE, so this is settled before the stream is
  // handed out.
  ignore_broken_pipes();
  return std::make_unique<StandardStreams>();
}

}  // namespace tindrell::platform
