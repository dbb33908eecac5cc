#pragma once

#include "qx-base/json.h"

namespace tindrell {

struct TotpCode {
  SecretText code;
  uint64_t seconds_remaining = 0;
  uint64_t period = 0;

  static constexpr auto json_record() {
    return json::record("TotpCode", json::member("code", &TotpCode::code),
                        json::member("seconds_remaining", &TotpCode::seconds_remaining),
                        json::member("period", &TotpCode::period));
  }
};

/// Says nothing of what was wrong, because that would quote a secret.
struct InvalidTotp {};

/// The RFC 6238 code due at `now` (Unix seconds) for an otpauth:// URI or a bare base32 secret.
Result<TotpCode, InvalidTotp> totp_code(std::string_view source, uint64_t now);

}  // namespace tindrell
