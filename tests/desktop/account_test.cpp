/*
 * Drives the account commands by name and compares the text that they answer. Each test makes a
 * vault, then changes the password, the key, the stored file or the keyring and looks at what
 * still unlocks. The secret-key file links the steps: it decides whether a later unlock needs the
 * key typed in.
 */
#include "qx-base/text.h"
#include "tests/desktop/test_app.h"

namespace tindrell::test {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class Account : public TestApp {
 protected:
  // A key of nullptr is sent as JSON null, which leaves the app to find the key in its file.
  std::string unlock_with(const json::Value& key, std::string_view password = kMasterPassword) {
    return call("unlock", {{"masterPassword", password}, {"secretKey", key}});
  }
  bool remembers() { return value("state")["remembers_secret_key"]; }
};

TEST_F(Account, IsCreatedOnceAndOpensAgainWithThePasswordAlone) {
  EXPECT_THAT(call("state"),
              StartsWith(R"({"has_account":false,"locked":true,"remembers_secret_key":false,)"
                         R"("ipc_error":null,"idle_minutes":10)"));
  // "too short" has nine characters, one below the limit.
  EXPECT_EQ(call("create_local_account", {{"masterPassword", "too short"}}),
            "error: master password must be at least 10 characters");

  const std::string key = create_vault();
  EXPECT_THAT(call("state"),
              StartsWith(R"({"has_account":true,"locked":false,"remembers_secret_key":true,)"));
  // The key must not stand in the file as plain text.
  EXPECT_THAT(file("secret-key"), Not(HasSubstr(key)));
  EXPECT_EQ(call("create_local_account", {{"masterPassword", "another password"}}),
            "error: This computer already has a vault.");

  must(restart());
  EXPECT_TRUE(locked());
  unlock();
  EXPECT_FALSE(locked());
  EXPECT_EQ(call("lock"), "null");
  EXPECT_TRUE(locked());
  EXPECT_THAT(take_locks(), testing::IsEmpty());
}

TEST_F(Account, OnlyAKeyThatUnlocksIsRemembered) {
  const std::string key = create_vault();
  const std::string stored = file("secret-key");
  value("lock");
  // Moves the clock off kStart, so that an unlock that counts as activity shows in last_activity.
  clock_->pass(std::chrono::seconds(1));

  // The lower-case key gets past the format check and fails with the password; "T1-nonsense" fails
  // the format check itself.
  EXPECT_EQ(unlock_with(ascii_lower(key), "not the password"),
            "error: wrong master password or Secret Key");
  EXPECT_EQ(unlock_with("T1-nonsense"), "error: invalid input: Secret Key");
  EXPECT_EQ(file("secret-key"), stored);
  // Failed attempts do not count as activity.
  EXPECT_EQ(app_->last_activity, FakeClock::kStart);

  std::filesystem::remove(data_dir() / "secret-key");
  EXPECT_EQ(unlock_with(nullptr), "error: Enter your Secret Key.");
  // Blank text counts as no key at all.
  EXPECT_EQ(unlock_with(" \t"), "error: Enter your Secret Key.");
  EXPECT_EQ(unlock_with(" " + key + "\n"), "null");
  // The file was removed above, so this unlock wrote it again, with the same bytes although the
  // key was typed with white space around it.
  EXPECT_EQ(file("secret-key"), stored);
  EXPECT_EQ(app_->last_activity, FakeClock::kStart + 1);
}

// A file that remembered something other than a key would hide the Secret Key field for good.
TEST_F(Account, AKeyFileMayBePlainButNotGarbage) {
  const std::string key = create_vault();
  put_file("secret-key", key + "\n");
  EXPECT_TRUE(remembers());
  EXPECT_EQ(unlock_with(nullptr), "null");
  value("lock");
  // The fourth case is a real key that lacks its last character, and the fifth is not valid UTF-8.
  for (const std::string& damaged : std::initializer_list<std::string>{
           "", "\n", "not a key", key.substr(0, key.size() - 1), "\xff\xfe garbage"}) {
    put_file("secret-key", damaged);
    EXPECT_FALSE(remembers()) << damaged;
    EXPECT_EQ(unlock_with(nullptr), "error: Enter your Secret Key.") << damaged;
  }
}

TEST_F(Account, ALockedKeyringCostsNeitherTheUnlockNorTheStoredKey) {
  const std::string key = create_vault();
  value("lock");
  data_protection_.locked = true;
  // The file is still there, but a key that cannot be unsealed counts as not remembered, so the
  // user is asked for it.
  EXPECT_FALSE(remembers());
  EXPECT_EQ(unlock_with(nullptr), "error: Enter your Secret Key.");

  testing::internal::CaptureStderr();
  EXPECT_EQ(unlock_with(key), "null");
  // Failing to store the key is only logged; the unlock itself stands.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tindrell: could not store the Secret Key: the keyring is locked\n");

  data_protection_.locked = false;
  // The failed store left the earlier file intact, so it serves again once the keyring opens.
  EXPECT_EQ(unlock_with(nullptr), "null");
}

}  // namespace
}  // namespace tindrell::test
