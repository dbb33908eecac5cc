#include "platform/ipc.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "tests/support/results.h"
#include "tests/support/temp_folder.h"

namespace tindrell::test {
namespace {

using namespace platform;

/// While it lives, the process can open no further descriptor.
class DescriptorsExhausted {
 public:
  DescriptorsExhausted() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    const int lowest_free = dup(STDERR_FILENO);
    close(lowest_free);
    rlimit none = saved_;
    none.rlim_cur = static_cast<rlim_t>(lowest_free);
    setrlimit(RLIMIT_NOFILE, &none);
  }
  DescriptorsExhausted(const DescriptorsExhausted&) = delete;
  DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;
  ~DescriptorsExhausted() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

TEST(Ipc, AFailedAcceptLosesNeitherThePipeNorTheClientThatWaits) {
  const TempFolder runtime;
  // No other thread is running yet.
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  const std::unique_ptr<IpcListener> listener = must(listen_ipc("pipe"));
  const std::unique_ptr<IpcConnection> client = must(connect_ipc("pipe"));

  IoResult<std::unique_ptr<IpcConnection>> failed;
  {
    const DescriptorsExhausted exhausted;
    failed = listener->accept({});
  }
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, std::errc::too_many_files_open);

  // The caller tries again once descriptors are free.

  const std::unique_ptr<IpcConnection> served = must(listener->accept({}));
  ASSERT_NE(served, nullptr);
  EXPECT_EQ(must(client->write_some(bytes_of("ping"))), 4U);
  std::array<uint8_t, 8> buffer{};
  EXPECT_EQ(text_of(ByteView(buffer).first(must(served->read_some(buffer)))), "ping");
}

}  // namespace
}  // namespace tindrell::test
