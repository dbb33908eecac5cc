#include "qx-base/secret.h"

#include <sodium.h>

namespace tindrell {

void wipe(void* memory, size_t size) {
  if (size > 0) sodium_memzero(memory, size);
}

[[gnu::noinline, gnu::no_sanitize_address]] void scrub_stack() {
  constexpr size_t kDeepestUse = size_t{256} * 1024;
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
