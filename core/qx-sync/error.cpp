/*
 * Builds the two kinds of error that carry extra fields and words every kind for display. The
 * factories fill just the fields that belong to their kind, and to_string reads the extra ones for
 * those kinds alone.
 */
#include "qx-sync/error.h"

#include <fmt/core.h>

namespace tindrell {

SyncError SyncError::server(uint16_t status, std::string code, std::string message) {
  SyncError error(Server, std::move(message));
  error.status = status;
  error.code = std::move(code);
  return error;
}

SyncError SyncError::integrity_alarm(const Uuid& vault_id, std::string reason) {
  SyncError error(IntegrityAlarm, std::move(reason));
  error.vault_id = vault_id;
  return error;
}

std::string to_string(const SyncError& error) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a kind is added.
  switch (error.kind) {
    using enum SyncError::Kind;
    case Network: return "network: " + error.text;
    case PinMismatch: return "server certificate does not match the pinned keys";
    case Config: return "configuration: " + error.text;
    case Server:
      // Status 404 with code "missing" and text "no vault" reads "server returned 404 missing: no
      // vault".
      return fmt::format("server returned {} {}: {}", error.status, error.code, error.text);
    case UnexpectedResponse: return "unexpected server response: " + error.text;
    case IntegrityAlarm:
      return fmt::format("integrity alarm on vault {}: {}", to_string(error.vault_id), error.text);
    // Kinds with a fixed sentence drop `text`, so a detail stored there does not show.
    case NotAuthenticated: return "not logged in";
    case BadCredentials: return "wrong master password or Secret Key";
    case DeviceRevoked: return "this device was removed from the account";
    case Auth: return "authentication failed: " + error.text;
    case Signer: return "device signer: " + error.text;
    case Storage: return "local storage: " + error.text;
    case Crypto: return "crypto: " + error.text;
    case NotFound: return "not found";
    case RevisionConflict: return "revision conflict";
    case VersionConflict: return "version conflict";
    case ManifestAhead: return "manifest is ahead of the pulled changes";
  }
  // Getting here is undefined behaviour, so a new kind needs its case above.
  std::unreachable();
}

}  // namespace tindrell
