/*
 * Draws random bytes and bounded numbers from libsodium.
 */
#include "qx-base/random.h"

#include <sodium.h>

#include "qx-base/log.h"

namespace tindrell {

void init_sodium() {
  // A static is initialised once, even with several threads; sodium_init returns 1 if already
  // started.
  static const bool ready = sodium_init() >= 0;
  require(ready, "starting libsodium");
}

void fill_random(std::span<uint8_t> out) {
  init_sodium();
  if (!out.empty()) randombytes_buf(out.data(), out.size());
}

uint32_t random_below(uint32_t bound) {
  init_sodium();
  return randombytes_uniform(bound);
}

}  // namespace tindrell
