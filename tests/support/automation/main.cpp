// The desktop program for WebDriver. When TINDRELL_TEST_CLOCK names a FIFO, time stands still
// until a number of milliseconds is written there; a line on standard error tells when it has
// passed.

#include <fstream>
#include <thread>

#include "desktop/src/program.h"
#include "platform/environment.h"
#include "platform/memory.h"
#include "qx-base/log.h"
#include "tests/support/ticking_clock.h"
#include "tests/support/update_source.h"

namespace tindrell::test {
namespace {

int run_with_fake_clock(const std::string& fifo) {
  TickingClock clock(system_clock().wall());
  // Also open for writing, so that it never reports an end between two of the test's writes.
  std::fstream requests(fifo);
  const std::jthread mover([&] {
    for (int64_t ms = 0; requests >> ms;) {
      clock.pass(std::chrono::milliseconds(ms));
      log_line("time has passed");
    }
  });
  const int status = desktop::run_program(clock, update_source_from_environment());
  std::fstream(fifo) << "end\n";
  return status;
}

}  // namespace
}  // namespace tindrell::test

int main() {
  using namespace tindrell;
  platform::wipe_all_frees();
  const auto fifo = platform::environment_variable("TINDRELL_TEST_CLOCK");
  if (fifo) return test::run_with_fake_clock(*fifo);
  return desktop::run_program(system_clock(), test::update_source_from_environment());
}
