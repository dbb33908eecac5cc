#pragma once

#include <tss2/tss2_tpm2_types.h>

#include "qx-base/bytes.h"
#include "qx-base/result.h"

// The statuses, digests and keys that pass to and from the TPM.

namespace tindrell::platform {

template <class T>
using TpmResult = Result<T, TSS2_RC>;

TpmResult<void> check(TSS2_RC status);

/// Such as "opening the TPM failed: 0x000a000a".
std::string step_failure(std::string_view step, TSS2_RC status);

template <class T>
Result<T> as_step(std::string_view step, TpmResult<T> result) {
  return map_error(std::move(result), [step](TSS2_RC rc) { return step_failure(step, rc); });
}

using Digest = ByteArray<32>;

/// SHA-256.
Digest digest_of(ByteView bytes);

/// A P-256 number as 32 bytes, where a TPM may have left out leading zeros.
std::optional<ByteArray<32>> p256_number(const TPM2B_ECC_PARAMETER& number);

/// Made inside the TPM, never able to leave it, and used with its password.
inline constexpr TPMA_OBJECT kBoundToTpm = TPMA_OBJECT_FIXEDTPM | TPMA_OBJECT_FIXEDPARENT |
                                           TPMA_OBJECT_SENSITIVEDATAORIGIN |
                                           TPMA_OBJECT_USERWITHAUTH;

/// A key as it lives outside the TPM: encrypted under a storage key that only that TPM can derive.
struct WrappedKey {
  /// The name of that storage key, which changes when the TPM is cleared.
  TPM2B_NAME parent{};
  TPM2B_PUBLIC public_area{};
  TPM2B_PRIVATE private_area{};
};

}  // namespace tindrell::platform
