/*
 * Checks the sentence that stands for each core error, and which email addresses are accepted.
 * Sync and crypto errors become a CoreError on their way into the table, so the cases cover that
 * conversion as well as the wording.
 */
#include "desktop/src/error_sentence.h"

#include <gtest/gtest.h>

namespace tindrell::desktop {
namespace {

// The constructor takes no status, so it is set afterwards; the sentence depends on it.
CoreError server_error(uint16_t status, std::string message) {
  CoreError error(CoreError::Server, std::move(message));
  error.status = status;
  return error;
}

TEST(ErrorSentence, TellsWhatToDoAndCarriesTheDetailsThatHelp) {
  CoreError alarm(CoreError::IntegrityAlarm, "bad root");
  alarm.vault_id = "V";
  // Where the core turns a lower error into its own, the case starts from the lower one.
  const std::vector<std::pair<CoreError, std::string>> cases{
      {CoreError::invalid("too short"), "too short"},
      {CoreError::invalid(""), ""},
      {CoreError::internal("disk"), "internal error: disk"},
      {CoreError::Locked, "vault is locked"},
      {CoreError::NoAccount, "no account on this device"},
      {SyncError(SyncError::NotFound), "not found"},
      {CryptoError::Decrypt, "Wrong master password or Secret Key."},
      {SyncError(SyncError::BadCredentials), "Wrong master password or Secret Key."},
      {CoreError::NotConfigured, "No sync server is set up yet."},
      {SyncError(SyncError::NotAuthenticated),
       "Sign in to the sync server again (lock and unlock with your password)."},
      {CoreError::PendingApproval,
       "This computer is waiting for approval on one of your other devices."},
      {SyncError(SyncError::DeviceRevoked),
       "This device was removed from your account. Set it up again: lock and unlock with your "
       "master password, then approve this computer on another device."},
      {SyncError(SyncError::Network, "refused"), "Can't reach the server: refused"},
      {SyncError(SyncError::PinMismatch),
       "The server's certificate doesn't match the pinned keys. Someone may be intercepting the "
       "connection, so Tindrell won't talk to it."},
      {server_error(500, "busy"), "server error 500: busy"},
      {server_error(429, "busy"), "Too many attempts. Wait a minute and try again."},
      {server_error(409, "busy"),
       "An account with this email already exists on the server. Sign in to it instead, or use "
       "another email."},
      {alarm,
       "The server sent vault data that failed verification (vault V: bad root). Syncing "
       "stopped; your local data is unchanged."},
  };
  for (const auto& [error, sentence] : cases) {
    // The debug string tells apart the errors that share a sentence.
    EXPECT_EQ(error_sentence(error), sentence) << to_debug_string(error);
  }
}

TEST(CheckEmail, WantsOneAtSignADotBehindItAndNoWhiteSpace) {
  // Nothing beyond the dot's presence is asked of the domain: it may come first, as in "a@.b", or
  // last, as in "a@b.".
  for (const char* good : {"a@b.c", "a@.b", "a@b.", "ä@ö.ü"})
    EXPECT_TRUE(check_email(good)) << good;
  // In "a.b@c" the only dot stands before the at sign. White space at either end is refused and
  // not trimmed, and the last case holds a no-break space, so a check for ASCII white space alone
  // would not do.
  for (const char* bad : {"", " ", "a.b", "a.b@c", "@b.c", "a@", "a@@b.c", "a@b@c.d", "a @b.c",
                          " a@b.c", "a@b.c\n", "a@b.\u00a0c"}) {
    EXPECT_FALSE(check_email(bad)) << bad;
  }
}

}  // namespace
}  // namespace tindrell::desktop
