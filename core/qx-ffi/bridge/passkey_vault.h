#pragma once

#include "qx-ffi/bridge/state.h"
#include "qx-ffi/core.h"
#include "qx-model/passkey.h"

// Passkeys live inside items, so they are sealed, kept in the history and synced like the rest.

namespace tindrell {

using CredentialIds = std::vector<Bytes>;

/// An empty list allows every id.
bool allows(const CredentialIds& allowed, ByteView id);

/// By user name, and for one name the newest first.
CoreResult<std::vector<PasskeyChoice>> list_passkeys(Core& core, std::string_view rp_id,
                                                     const CredentialIds& allowed);

/// Fills in the choices of a sign-in. Gives the error reply when there is nothing to ask the user:
/// no passkey fits a sign-in, or the vault holds one that a creation excludes.
std::optional<Reply> check_against_vault(Core& core, PendingPasskey& pending);

/// Replaces the account's passkey in the item that holds it, or else makes a new login.
CoreResult<Registration> create_passkey(Core& core, const PasskeyAccount& account);

CoreResult<Assertion> get_assertion(Core& core, ByteView credential_id, std::string_view rp_id,
                                    ByteView client_data_hash);

Reply passkey_error_code(const CoreError& error);

}  // namespace tindrell
