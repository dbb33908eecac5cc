// The backstop behind the secret types: whatever C++ code frees is zeroed first, so a secret that
// passed through an ordinary string or a JSON value does not linger in the heap.

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>

// The sanitizers bring operators of their own, and need them to find faults.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// NOLINTBEGIN(cert-dcl54-cpp,misc-new-delete-overloads): the standard `new` calls `malloc`.

// The standard library's array, sized and nothrow forms all end up here.
void operator delete(void* memory) noexcept {
  if (!memory) return;
  explicit_bzero(memory, malloc_usable_size(memory));
  std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept {
  operator delete(memory);
}

// NOLINTEND(cert-dcl54-cpp,misc-new-delete-overloads)

#endif
