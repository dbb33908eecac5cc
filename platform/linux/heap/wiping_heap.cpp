// The backstop behind the secret types: whatever is freed is zeroed first, so a secret that passed
// through an ordinary string, a JSON value or a library's buffer does not linger in the heap.

#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

// The sanitizers bring an allocator of their own, and need it to find faults.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

namespace {

using Free = void (*)(void*);

/// The `free` that goes with `malloc`, which is not the C library's under a preloaded allocator.
/// Null for the one moment of looking it up, which may itself free something.
Free real_free() {
  static std::atomic<Free> found = nullptr;
  static std::atomic_flag sought;
  if (!found && !sought.test_and_set()) found = reinterpret_cast<Free>(dlsym(RTLD_NEXT, "free"));
  return found;
}

}  // namespace

// NOLINTBEGIN(readability-inconsistent-*): the C library's declarations use reserved names.
extern "C" {

// Takes the place of the C library's in the whole process. Every `operator delete` ends up here.
void free(void* memory) noexcept {
  if (!memory) return;
  explicit_bzero(memory, malloc_usable_size(memory));
  if (const Free release = real_free()) release(memory);
}

// The C library's would leave the old bytes behind when it moves or shortens a block.
void* realloc(void* memory, size_t size) noexcept {
  if (!memory) return malloc(size);
  const size_t room = malloc_usable_size(memory);
  if (size <= room && size > room / 2) return memory;
  if (size == 0) {
    free(memory);
    return nullptr;
  }
  void* moved = malloc(size);
  if (!moved) return nullptr;
  std::memcpy(moved, memory, size < room ? size : room);
  free(memory);
  return moved;
}
}
// NOLINTEND(readability-inconsistent-*)

#endif
