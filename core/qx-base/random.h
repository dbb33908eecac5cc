#pragma once

#include "qx-base/secret.h"

// The operating system's random generator. Should it fail the program ends: there is no weaker
// source to fall back on.

namespace tindrell {

void fill_random(std::span<uint8_t> out);

/// Uniform in [0, bound).
uint32_t random_below(uint32_t bound);

template <size_t N>
ByteArray<N> random_bytes() {
  ByteArray<N> bytes{};
  fill_random(bytes);
  return bytes;
}

template <size_t N>
Secret<N> random_secret() {
  Secret<N> secret;
  fill_random(secret);
  return secret;
}

/// Lets libsodium pick its fastest code for this processor. Cheap after the first call.
void init_sodium();

}  // namespace tindrell
