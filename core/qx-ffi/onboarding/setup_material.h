#pragma once

#include "qx-ffi/core.h"

// The setup codes that an open vault hands out. Each holds the Secret Key.

namespace tindrell {

/// The code for the Emergency Kit. A device that uses it has to be approved.
CoreResult<SecretText> kit_setup_code(Core& core);

struct TicketedCode {
  SecretText setup_code;
  Uuid ticket_id;
  uint64_t expires_at = 0;
};

/// A code with a new ticket from the server: for one use by any device, or by the one whose public
/// key has this digest.
CoreResult<TicketedCode> ticketed_setup_code(
    Core& core, const std::optional<ByteArray<32>>& device_key_sha256 = {});

/// A ticket that the server no longer knows counts as withdrawn.
CoreResult<void> withdraw_ticket(Core& core, const Uuid& ticket_id, Clock::Duration timeout);

}  // namespace tindrell
