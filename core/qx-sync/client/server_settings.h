#pragma once

#include "qx-sync/error.h"

namespace tindrell {

/// The address in normal form without a final slash. It must use https unless it is this computer.
SyncResult<std::string> check_server_url(std::string_view address);

/// The SHA-256 digest of a certificate's public key.
using Pin = ByteArray<32>;

/// Reads pins of the form "sha256/" and base64.
SyncResult<std::vector<Pin>> parse_pins(std::span<const std::string> pins);

}  // namespace tindrell
