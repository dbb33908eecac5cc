#include "platform/memory.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/io_error.h"
#include "qx-base/log.h"

namespace tindrell::platform {
namespace {

/// WebKit's allocator steps aside for the C library's whenever this is set, whatever its value.
constexpr const char* kSystemAllocatorSwitch = "Malloc";

/// Just above the 40 MiB of ended threads' stacks that the C library keeps for new threads. Only
/// the pages that a thread touches take up memory.
constexpr size_t kUncachedStackBytes = size_t{41} * 1024 * 1024;

// Not PR_SET_DUMPABLE, which also hides the process from the desktop's portals and is not inherited
// by the web view's processes.
void forbid_core_dumps() {
  const rlimit none{};
  setrlimit(RLIMIT_CORE, &none);
  // The limit does not bind a crash reporter that gets the dump through a pipe.
  std::ofstream("/proc/self/coredump_filter") << "0";
}

// Libraries start threads that we cannot scrub. Argon2's end with the last blocks on their stacks,
// and those give the stretched password.
void discard_ended_stacks() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kUncachedStackBytes);
  pthread_setattr_default_np(&attributes);
  pthread_attr_destroy(&attributes);
}

}  // namespace

void protect_memory() {
  forbid_core_dumps();
  discard_ended_stacks();
}

void wipe_all_frees(char** argv) {
  // NOLINTBEGIN(concurrency-mt-unsafe): no thread has started yet.
  if (std::getenv(kSystemAllocatorSwitch)) return;  // Also what keeps this from starting for ever.
  setenv(kSystemAllocatorSwitch, "1", 1);
  // NOLINTEND(concurrency-mt-unsafe)
  // By its own name, which the process list shows.
  std::error_code error_code;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error_code);
  if (!error_code) execv(program.c_str(), argv);
  const IoError error{error_code ? error_code : std::error_code(errno, std::system_category())};
  log_line("could not start again with the wiping allocator: " + to_string(error));
}

}  // namespace tindrell::platform
