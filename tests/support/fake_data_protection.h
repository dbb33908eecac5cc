#pragma once

#include <algorithm>
#include <atomic>

#include "platform/data_protection.h"

namespace tindrell::test {

/// Scrambles instead of encrypting. Any two of these open each other's blobs.
class FakeDataProtection : public platform::DataProtection {
 public:
  std::atomic<bool> locked = false;
  /// As a keyring that is not running: no blob of this fake's is replaced, and anything else is
  /// sealed as the key file would seal it.
  std::atomic<bool> gone = false;

  Result<Bytes> protect(ByteView secret, ByteView entropy, ByteView replaced) override {
    if (locked) return fail("the keyring is locked");
    if (gone && text_of(replaced).starts_with(text_of(Bytes(33, 0xFF)))) {
      return fail("the keyring is not running");
    }
    return concat({header(entropy), flipped(secret)});
  }

  Result<SecretBytes> unprotect(ByteView blob, ByteView entropy) override {
    if (locked) return fail("the keyring is locked");
    const Bytes expected = header(entropy);
    if (!text_of(blob).starts_with(text_of(expected))) return fail("the protected data is damaged");
    return flipped(blob.subspan(expected.size()));
  }

 private:
  static Bytes header(ByteView entropy) {
    return concat({Bytes(33, 0xFF), big_endian(entropy.size()), entropy});
  }

  static SecretBytes flipped(ByteView bytes) {
    SecretBytes out(bytes.size());
    std::ranges::transform(bytes, out.begin(), [](uint8_t b) { return static_cast<uint8_t>(~b); });
    return out;
  }
};

}  // namespace tindrell::test
