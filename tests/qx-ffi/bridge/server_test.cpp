#include "qx-ffi/bridge/server.h"

#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tests/qx-ffi/bridge/test_bridge.h"
#include "tests/support/descriptors.h"
#include "tests/support/temp_folder.h"

namespace tindrell::test {
namespace {

using namespace std::chrono_literals;

/// A client whose socket is open before it connects: connecting then takes no descriptor.
class RawClient {
 public:
  RawClient() : socket_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;
  ~RawClient() { close(socket_); }

  bool connect_to(const std::filesystem::path& path) {
    sockaddr_un address{.sun_family = AF_UNIX};
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }

  /// Sends one frame and gives the answer's, or an empty text when the server hangs up.
  std::string ask(std::string_view message) {
    const auto size = static_cast<uint32_t>(message.size());
    std::string frame(reinterpret_cast<const char*>(&size), sizeof size);
    frame += message;
    if (write(socket_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return {};
    uint32_t length = 0;
    if (!read_exactly(&length, sizeof length)) return {};
    std::string answer(length, '\0');
    return read_exactly(answer.data(), length) ? answer : std::string();
  }

 private:
  bool read_exactly(void* into, size_t size) {
    auto* bytes = static_cast<char*>(into);
    for (size_t done = 0; done < size;) {
      const ssize_t got = read(socket_, bytes + done, size - done);
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    return true;
  }

  int socket_;
};

using BridgeServer = TestBridge;

TEST_F(BridgeServer, PausesAfterAFailedAcceptAndThenServesTheClientThatWaited) {
#ifdef __SANITIZE_ADDRESS__
  // Their type checks open a pipe now and then, which a process without descriptors cannot.
  GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
  const TempFolder runtime;
  // The server's thread does not run yet.
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  const std::unique_ptr<IpcServer> server = must(IpcServer::start(bridge_, "pipe"));
  RawClient client;

  testing::internal::CaptureStderr();
  {
    const DescriptorsExhausted exhausted;
    ASSERT_TRUE(client.connect_to(runtime / "pipe"));
    vault_.clock.await_timer(1s);
  }
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::HasSubstr("tindrell: IPC accept failed: "));

  vault_.clock.advance(1s);
  EXPECT_THAT(client.ask(R"({"t":"ping"})"), testing::HasSubstr(R"("t":"pong")"));
}

}  // namespace
}  // namespace tindrell::test
