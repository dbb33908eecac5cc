#pragma once

#include "qx-base/result.h"
#include "qx-base/secret.h"

namespace tindrell {

struct TotpCode {
  SecretText code;
  uint64_t seconds_remaining = 0;
  uint64_t period = 0;
};

/// Says nothing of what was wrong, because that would quote a secret.
struct InvalidTotp {};

/// The RFC 6238 code due at `now` (Unix seconds) for an otpauth:// URI or a bare base32 secret.
Result<TotpCode, InvalidTotp> totp_code(std::string_view source, uint64_t now);

}  // namespace tindrell
