#pragma once

#include "qx-base/secret.h"
#include "qx-crypto/error.h"

namespace tindrell {

/// The 128 random bits that enter every key derivation beside the master password.
using SecretKey = Secret<16>;

/// "T1-XXXXXX-XXXXX-XXXXX-XXXXX-XXXXX-C": 26 Crockford base32 digits and a check character.
SecretText format_secret_key(const SecretKey& key);

/// Forgives letter case, white space, hyphens and the look-alikes O, I and L.
CryptoResult<SecretKey> parse_secret_key(std::string_view text);

}  // namespace tindrell
