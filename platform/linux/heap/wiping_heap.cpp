// The backstop behind the secret types: whatever is freed is zeroed first, so a secret that passed
// through an ordinary string, a JSON value or a library's buffer does not linger in the heap.

#include <malloc.h>

#include <cstdlib>
#include <cstring>

// The sanitizers bring an allocator of their own, and need it to find faults.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// NOLINTBEGIN(*-reserved-identifier,cert-dcl*,readability-*): the C library's names.
extern "C" {

void __libc_free(void* memory);

// Takes the place of the C library's in the whole process. Every `operator delete` ends up here.
void free(void* memory) noexcept {
  if (!memory) return;
  explicit_bzero(memory, malloc_usable_size(memory));
  __libc_free(memory);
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
// NOLINTEND(*-reserved-identifier,cert-dcl*,readability-*)

#endif
