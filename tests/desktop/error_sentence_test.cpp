#include "desktop/src/error_sentence.h"

#include <gtest/gtest.h>

namespace tindrell::desktop {
namespace {

TEST(ErrorSentence, CarriesTheDetailsThatHelp) {
  EXPECT_EQ(error_sentence(CoreError::invalid("too short")), "too short");
  EXPECT_EQ(error_sentence(CoreError::internal("disk")), "internal error: disk");
  EXPECT_EQ(error_sentence({CoreError::Network, "refused"}), "Can't reach the server: refused");

  CoreError server(CoreError::Server, "busy");
  server.status = 500;
  EXPECT_EQ(error_sentence(server), "server error 500: busy");
  server.status = 429;
  EXPECT_EQ(error_sentence(server), "Too many attempts. Wait a minute and try again.");
  server.status = 409;
  EXPECT_TRUE(error_sentence(server).starts_with("An account with this email already exists"));

  CoreError alarm(CoreError::IntegrityAlarm, "bad root");
  alarm.vault_id = "V";
  EXPECT_EQ(error_sentence(alarm),
            "The server sent vault data that failed verification (vault V: bad root). Syncing "
            "stopped; your local data is unchanged.");
}

TEST(CheckEmail, WantsOneAtSignADotBehindItAndNoWhiteSpace) {
  for (const char* good : {"a@b.c", "a@.b", "a@b.", "ä@ö.ü"})
    EXPECT_TRUE(check_email(good)) << good;
  for (const char* bad : {"", " ", "a.b", "a.b@c", "@b.c", "a@", "a@@b.c", "a@b@c.d", "a @b.c",
                          " a@b.c", "a@b.c\n", "a@b.\u00a0c"}) {
    EXPECT_FALSE(check_email(bad)) << bad;
  }
}

}  // namespace
}  // namespace tindrell::desktop
