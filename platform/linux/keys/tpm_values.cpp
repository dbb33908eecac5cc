/*
 * Turns TPM statuses into results and text, and brings numbers and digests to 32 bytes.
 */
#include "platform/linux/keys/tpm_values.h"

#include <fmt/core.h>
#include <sodium.h>

namespace tindrell::platform {

TpmResult<void> check(TSS2_RC status) {
  if (status != TSS2_RC_SUCCESS) return fail(status);
  return {};
}

std::string step_failure(std::string_view step, TSS2_RC status) {
  return fmt::format("{} failed: 0x{:08x}", step, status);
}

std::optional<ByteArray<32>> p256_number(const TPM2B_ECC_PARAMETER& number) {
  ByteArray<32> padded{};
  if (number.size > padded.size()) return std::nullopt;
  // Fills from the end: a 31-byte number takes bytes 1 to 31 and byte 0 stays zero.
  std::copy_backward(number.buffer, number.buffer + number.size, padded.end());
  return padded;
}

Digest digest_of(ByteView bytes) {
  Digest digest{};
  crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
  return digest;
}

}  // namespace tindrell::platform
