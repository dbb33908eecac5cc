#include "platform/memory.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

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

void wipe_all_frees() {
  // For the web view's processes, which read it from the environment they start with.
  setenv(kSystemAllocatorSwitch, "1", 1);  // NOLINT(concurrency-mt-unsafe): no thread has started.
}

}  // namespace tindrell::platform

using tindrell::platform::kSystemAllocatorSwitch;

// WebKit asks for the switch in its library's initialiser. That runs after the C library's, which
// puts back the environment that the program was started with, so a switch set any earlier (as in
// `.preinit_array`) is lost, and `main` comes too late. This program's own answer takes the place
// of the environment's in the whole process, as its `free` does.
extern "C" char* getenv(const char* name) noexcept {
  if (std::strcmp(name, kSystemAllocatorSwitch) == 0) return const_cast<char*>("1");
  using Getenv = char* (*)(const char*);
  static const auto next = reinterpret_cast<Getenv>(dlsym(RTLD_NEXT, "getenv"));
  return next(name);
}
