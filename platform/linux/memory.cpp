#include "platform/memory.h"

#include <pthread.h>
#include <sys/resource.h>

#include <fstream>

namespace tindrell::platform {
namespace {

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

}  // namespace tindrell::platform
