/*
 * Turns core errors into sentences for the user and makes a rough check of email addresses. The
 * kind of the error picks the sentence, and server errors are split further by HTTP status. Kinds
 * without a sentence of their own fall back to the core's text.
 */
#include "desktop/src/error_sentence.h"

#include <fmt/core.h>

#include "qx-base/text.h"

namespace tindrell::desktop {
namespace {

constexpr uint16_t kConflict = 409;
constexpr uint16_t kTooManyRequests = 429;

std::string server_sentence(const CoreError& error) {
  // Any 409 is read as an email already in use, whichever request met it. Other statuses, such as
  // 500, keep the core's text.
  switch (error.status) {
    case kConflict:
      return "An account with this email already exists on the server. Sign in to it instead, or "
             "use another email.";
    case kTooManyRequests: return "Too many attempts. Wait a minute and try again.";
    default: return to_string(error);
  }
}

}  // namespace

std::string error_sentence(const CoreError& error) {
  // There is no default, so a new kind needs a case here: running past the switch reaches
  // `std::unreachable`, which is undefined behavior.
  switch (error.kind) {
    case CoreError::Locked:
    case CoreError::NoAccount:
    case CoreError::NotFound:
    case CoreError::Internal: return to_string(error);
    case CoreError::BadCredentials: return "Wrong master password or Secret Key.";
    // The message is shown word for word, so whoever raises Invalid has to write it for the user.
    case CoreError::Invalid: return error.msg;
    case CoreError::NotConfigured: return "No sync server is set up yet.";
    case CoreError::NotAuthenticated:
      return "Sign in to the sync server again (lock and unlock with your password).";
    case CoreError::PendingApproval:
      return "This computer is waiting for approval on one of your other devices.";
    case CoreError::DeviceRevoked:
      return "This device was removed from your account. Set it up again: lock and unlock with "
             "your master password, then approve this computer on another device.";
    case CoreError::Network: return "Can't reach the server: " + error.msg;
    case CoreError::PinMismatch:
      return "The server's certificate doesn't match the pinned keys. Someone may be intercepting "
             "the connection, so Tindrell won't talk to it.";
    case CoreError::Server: return server_sentence(error);
    case CoreError::IntegrityAlarm:
      return fmt::format(
          "The server sent vault data that failed verification (vault {}: {}). Syncing stopped; "
          "your local data is unchanged.",
          error.vault_id, error.msg);
  }
  std::unreachable();
}

bool check_email(std::string_view address) {
  const std::vector<std::string_view> parts = split(address, '@');
  return parts.size() == 2 && !parts[0].empty() && parts[1].contains('.') &&
         split_white_space(address).front() == address;
}

}  // namespace tindrell::desktop
