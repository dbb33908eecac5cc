/*
 * Checks that a listener survives running out of file descriptors: the accept fails with an error,
 * and a later one still serves the client that was already waiting.
 */
#include "platform/ipc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "tests/support/descriptors.h"
#include "tests/support/results.h"
#include "tests/support/temp_folder.h"

namespace tindrell::test {
namespace {

using namespace platform;

TEST(Ipc, AFailedAcceptLosesNeitherThePipeNorTheClientThatWaits) {
  const TempFolder runtime;
  // No other thread is running yet.
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  const std::unique_ptr<IpcListener> listener = must(listen_ipc("pipe"));
  // Connects before the descriptors run out, since a connection needs one itself, and waits in the
  // listener's queue until it is accepted.
  const std::unique_ptr<IpcConnection> client = must(connect_ipc("pipe"));

  IoResult<std::unique_ptr<IpcConnection>> failed;
  {
    // Holds the descriptors for this block only, so the second accept finds free ones.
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
