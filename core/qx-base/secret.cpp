#include "qx-base/secret.h"

#include <sodium.h>

namespace tindrell {
namespace {

// The last bytes that were copied or encrypted stay in these, and the dynamic linker, a signal or a
// new thread would put them back on a stack.
#ifdef __x86_64__
[[gnu::target("avx512f")]] void clear_avx512_registers() {
  asm volatile(
      ".irp n,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31\n"
      "vpxord %zmm\\n, %zmm\\n, %zmm\\n\n"
      ".endr");
}

[[gnu::target("avx")]] void clear_avx_registers() {
  __builtin_ia32_vzeroall();
}

void clear_vector_registers() {
  if (__builtin_cpu_supports("avx512f")) clear_avx512_registers();
  if (__builtin_cpu_supports("avx")) clear_avx_registers();
}
#else
void clear_vector_registers() {}
#endif

}  // namespace

void wipe(void* memory, size_t size) {
  if (size > 0) sodium_memzero(memory, size);
}

[[gnu::noinline, gnu::no_sanitize_address]] void scrub_stack() {
  constexpr size_t kDeepestUse = size_t{256} * 1024;
  clear_vector_registers();
  ByteArray<kDeepestUse> stack;
  wipe(stack.data(), stack.size());
}

bool constant_time_equal(ByteView a, ByteView b) {
  return a.size() == b.size() && (a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0);
}

void SecretText::append(std::string_view text) {
  chars_.insert(chars_.end(), text.begin(), text.end());
}

void SecretText::clear() {
  wipe(chars_.data(), chars_.size());
  chars_.clear();
}

}  // namespace tindrell
