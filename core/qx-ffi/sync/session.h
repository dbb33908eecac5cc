#pragma once

#include "qx-ffi/core.h"
#include "qx-sync/client/login.h"

// This device's client for the sync server, and the session that it holds.
//
// Quitting: `Core::stop_requests` ends every request of every client that the core has handed out
// or ever will, at once and with `Network`. Whatever must still reach the server goes first, with
// a time limit of its own (see `delete_ticket`).

namespace tindrell {

/// Built on first use, with the stored session, and again when the server or the device changes.
/// `NotConfigured` without a server or a device key.
CoreResult<std::shared_ptr<SyncClient>> sync_client(Core& core);

enum class Login { Done, PendingApproval };

/// Logs in and stores the session. A device that the server has revoked gets a new identity and,
/// if it has a ticket, tries once more; `client` is then out of date, so ask for it again.
CoreResult<Login> ensure_session(Core& core, SyncClient& client, const Secret<32>& opaque_password,
                                 const Uuid& account_id, const LoginExtras& extras = {});

/// Follows a successful sync: stores the client's session and, on a device that has just joined,
/// settles which vault is the primary one.
CoreResult<void> store_session(Core& core);

/// Whether a session is stored. The server may have ended it since.
CoreResult<bool> has_stored_session(Core& core);

}  // namespace tindrell
