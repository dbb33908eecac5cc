/*
 * Drives the core through creating, unlocking, locking and changing server settings, comparing
 * results as text, where success reads "ok". Tests call reopen() to drop what was only in memory:
 * afterwards the vault is locked and just the stored records count. Some tests write records or
 * add SQL triggers beneath the core, to reach states and failures its own calls would not give.
 * What one call stores is often the precondition of the next, so the order of steps within a test
 * matters.
 */
#include <gmock/gmock.h>

#include "qx-ffi/store/sqlite_store.h"
#include "tests/support/test_vault.h"

namespace tindrell::test {
namespace {

// One text for a wrong password, a wrong Secret Key and a wrong local key, so the message does not
// reveal which secret failed.
constexpr std::string_view kWrong = "wrong master password or Secret Key";

struct Account : testing::Test, TestVault {
  // Puts the core in front of a record it did not write in that form. An account must exist, or
  // value() throws, and the vault is locked on return, so callers unlock again before using it.
  void rewrite_account(void (*change)(AccountRecord&)) {
    AccountRecord account = core->lock_state()->account.value();
    change(account);
    must(core->save_account(account));
    reopen();
  }
};

TEST_F(Account, IsCreatedOnceWithALongEnoughPassword) {
  EXPECT_EQ(outcome(core->unlocked()), "no account on this device");
  // Length is counted in characters, not bytes: these are 9 characters but 27 bytes in UTF-8.
  EXPECT_EQ(outcome(core->create_account("日本語日本語日本語")),
            "invalid input: master password must be at least 10 characters");
  // The trailing space counts as the tenth character, so the password is not trimmed.
  const SecretText text = must(core->create_account("123456789 "));
  EXPECT_EQ(must(stored_secret_key(must(core->unlocked()))), must(parse_secret_key(text)));
  EXPECT_EQ(outcome(core->create_account(kMasterPassword)),
            "invalid input: an account already exists on this device");
}

// Each table fails in turn, so whichever is written first, its row has to be undone when the other
// one fails.
TEST_F(Account, IsWrittenTogetherWithItsVaultOrNotAtAll) {
  for (const std::string table : {"meta", "vault"}) {
    // RAISE(FAIL) stops the statement but, unlike ROLLBACK, leaves the transaction open with its
    // earlier changes, so undoing them is up to the core.
    run_sql("CREATE TRIGGER t BEFORE INSERT ON " + table +
            " BEGIN SELECT RAISE(FAIL, 'full'); END");
    EXPECT_EQ(outcome(core->create_account(kMasterPassword)), "internal error: full");
    // Memory must agree with the database: an account remembered here would make the next round
    // fail with "already exists" instead of "full".
    EXPECT_FALSE(core->has_account());
    EXPECT_FALSE(must(core->store().meta_get(kAccountKey)));
    EXPECT_TRUE(must(core->store().vault_list()).empty());
    run_sql("DROP TRIGGER t");
  }
}

TEST_F(Account, OpensOnlyWithBothSecrets) {
  create_account();
  const std::string id = add_login("Bank", "s3cret");
  reopen();
  EXPECT_EQ(outcome(core->unlock("another password", secret_key)), kWrong);
  // A well-formed Secret Key that is not this account's counts as a wrong secret; text that cannot
  // be parsed, as on the next line, is invalid input.
  EXPECT_EQ(outcome(core->unlock(kMasterPassword, format_secret_key({}))), kWrong);
  EXPECT_EQ(outcome(core->unlock(kMasterPassword, "T1-")), "invalid input: Secret Key");
  EXPECT_EQ(outcome(core->get_item(id)), "vault is locked");

  must(core->unlock(kMasterPassword, secret_key));
  // A failed unlock while already unlocked must not lock the vault; the item is still readable
  // afterwards.
  EXPECT_FALSE(core->unlock("another password", secret_key));
  EXPECT_EQ(must(core->get_item(id)).password->view(), "s3cret");
  EXPECT_EQ(outcome(core->verify_master_password(kMasterPassword)), "ok");
  EXPECT_EQ(outcome(core->verify_master_password("another password")), kWrong);
}

TEST_F(Account, LetsGoOfItsKeysOnLock) {
  create_account();
  // A weak pointer watches the key without owning it, and the temporary result is gone at the end
  // of this statement. Holding a shared pointer here would itself keep the key alive past the
  // lock.
  const std::weak_ptr<const SymmetricKey> key = must(core->unlocked()).primary_vault;
  core->lock();
  EXPECT_TRUE(key.expired());
}

// A record may lack the Secret Key. The local key still opens the vault then, but checking the
// master password needs both secrets, so it fails until one full unlock has stored the missing
// one.
TEST_F(Account, StoresTheSecretKeyAtTheFirstUnlockWithIt) {
  create_account();
  const Secret<32> local_key = must(core->enable_local_unlock());
  rewrite_account([](AccountRecord& account) { account.secret_key.reset(); });
  must(core->unlock_with_local_key(local_key));
  EXPECT_THAT(outcome(core->verify_master_password(kMasterPassword)),
              testing::EndsWith("once on this device first"));

  must(core->unlock(kMasterPassword, secret_key));
  // Reopening and using the local key again proves that the Secret Key was written to the record
  // and not merely remembered from the unlock.
  reopen();
  must(core->unlock_with_local_key(local_key));
  EXPECT_EQ(outcome(core->verify_master_password(kMasterPassword)), "ok");
}

// Unlocking succeeds without a primary vault; only the calls that have to seal something are
// refused.
TEST_F(Account, SealsNothingBeforeItHasAPrimaryVault) {
  create_account();
  rewrite_account([](AccountRecord& account) { account.primary_vault = {}; });
  must(core->unlock(kMasterPassword, secret_key));
  EXPECT_EQ(outcome(core->save_item({})), "internal error: primary vault missing");
  EXPECT_EQ(outcome(core->set_app_theme({})), "internal error: primary vault missing");
}

TEST_F(Account, UnlocksWithTheLatestLocalKeyOnly) {
  create_account();
  // Kept for comparison: a local unlock must bring back the same value that creating the account
  // gave.
  const auto login_key = must(core->unlocked()).opaque_password;
  const Secret<32> first = must(core->enable_local_unlock());
  // Enabling again replaces the first key, which from then on is simply a wrong one.
  const Secret<32> second = must(core->enable_local_unlock());
  reopen();
  EXPECT_EQ(outcome(core->enable_local_unlock()), "vault is locked");
  EXPECT_EQ(outcome(core->unlock_with_local_key(first)), kWrong);
  EXPECT_EQ(outcome(core->unlock_with_local_key(Bytes(31))),
            "invalid input: local unlock key must be 32 bytes");
  must(core->unlock_with_local_key(second));
  EXPECT_EQ(must(core->unlocked()).opaque_password, login_key);

  // A local unlock record without auth_input still opens the vault, but opaque_password is then
  // empty, so code using it must expect that.
  rewrite_account([](AccountRecord& account) { account.local_unlock->auth_input.reset(); });
  must(core->unlock_with_local_key(second));
  EXPECT_FALSE(must(core->unlocked()).opaque_password);

  must(core->disable_local_unlock());
  reopen();
  EXPECT_EQ(outcome(core->unlock_with_local_key(second)),
            "invalid input: local unlock is not enabled");
}

// Server settings that cannot be read are treated as absent, since the vault works without them.
// An unreadable account record must stop the start; taking it for "no account" would invite
// creating a new one over it.
TEST_F(Account, ADamagedRecordStopsTheStartButDamagedServerSettingsDoNot) {
  must(core->store().meta_put(kServerKey, bytes_of("{}")));
  reopen();
  EXPECT_FALSE(core->lock_state()->server);

  must(core->store().meta_put(kAccountKey, bytes_of("{}")));
  // Opened directly rather than through reopen(), so that the error itself can be compared.
  EXPECT_EQ(outcome(Core::open(must(SqliteStore::open(database())))),
            "internal error: missing field `account_id` at line 1 column 2");
}

TEST_F(Account, KeepsServerSettingsAsGivenOnceTheyPassTheRules) {
  // Bytes of FF encode to slashes, which only the standard base64 alphabet has, and the leading
  // space shows that a pin is trimmed for checking but stored untouched.
  const std::string pin = " sha256/" + encode_base64(Base64::Standard, Bytes(32, 0xFF));
  // Plain http is accepted for loopback hosts only: localhost and names under it, 127.x.x.x and
  // ::1. The last address is the one later expected in the store, spaces included.
  for (const char* url : {"http://localhost:1", "http://a.localhost", "http://127.9.9.9",
                          "http://[::1]", " https://sync.example/a/ "}) {
    EXPECT_EQ(outcome(core->configure_server(url, {pin})), "ok") << url;
  }
  const std::tuple<const char*, std::string, std::string> refused[] = {
      {"sync.example", pin,
       "Enter the server's full address, starting with https:// (for example "
       "https://vault.example.com)."},
      {"http://sync.example", pin, "server URL must use https"},
      {"http://127.0.0.1.example", pin, "server URL must use https"},
      {"http://localhost@sync.example", pin, "server URL must use https"},
      {"https://sync.example/?", pin, "server URL must not have a query or fragment"},
      {"https://sync.example", "sha256/!", "pin is not base64: sha256/!"},
      {"https://sync.example", "AAAA", "pin is not a SHA-256 hash: AAAA"},
  };
  for (const auto& [url, given, error] : refused) {
    EXPECT_EQ(outcome(core->configure_server(url, {given})), "invalid input: " + error);
  }
  // The refused attempts must have left the last accepted settings in place.
  reopen();
  const ServerRecord server = core->lock_state()->server.value();
  EXPECT_EQ(server.url, " https://sync.example/a/ ");
  EXPECT_THAT(server.pins, testing::ElementsAre(pin));
}

TEST_F(Account, ForgetsItsServerAndSessionTogetherAndOnlyWithoutAnAccountOnTheServer) {
  const auto set_up = [&] {
    must(core->configure_server("https://sync.example", {}));
    must(core->store().meta_put(kSessionKey, bytes_of("token")));
  };
  const auto stored = [&] {
    return std::pair{must(core->store().meta_get(kServerKey)).has_value(),
                     must(core->store().meta_get(kSessionKey)).has_value()};
  };
  set_up();
  // Only deleting the server's row fails, so a session already deleted in the same step has to
  // come back.
  run_sql(
      "CREATE TRIGGER t BEFORE DELETE ON meta WHEN old.key = 'server' "
      "BEGIN SELECT RAISE(FAIL, 'full'); END");
  EXPECT_EQ(outcome(core->forget_server()), "internal error: full");
  EXPECT_EQ(stored(), std::pair(true, true));
  EXPECT_TRUE(core->lock_state()->server);
  run_sql("DROP TRIGGER t");

  must(core->forget_server());
  EXPECT_EQ(stored(), std::pair(false, false));
  EXPECT_FALSE(core->lock_state()->server);
  reopen();
  EXPECT_FALSE(core->lock_state()->server);

  // With a session token stored, the account counts as known to the server, and forgetting is
  // refused with nothing changed.
  set_up();
  create_account();
  EXPECT_EQ(outcome(core->forget_server()),
            "invalid input: an account already exists on this device");
  EXPECT_EQ(stored(), std::pair(true, true));
  EXPECT_TRUE(core->lock_state()->server);
}

TEST_F(Account, PutsBackReplacedServerSettingsAsTheyWereAndKeepsTheSession) {
  create_account();
  must(core->store().meta_put(kSessionKey, bytes_of("token")));
  using Settings = std::pair<std::string, std::vector<std::string>>;
  // Not a normal form, nor a pin that would pass: put back is what was there, unchecked.
  const Settings before{" https://a.example/ ", {"sha256/AAAA"}};
  // The second round restores "no server", which must clear the settings that replaced them.
  // Unlike forget_server, this works while an account and a session exist, and the session stays.
  for (const std::optional<Settings>& replaced :
       {std::optional(before), std::optional<Settings>()}) {
    must(core->configure_server("https://b.example", {}));
    std::optional<ServerRecord> record;
    if (replaced) record = ServerRecord{replaced->first, replaced->second};
    must(core->restore_server(record));
    reopen();
    const std::optional<ServerRecord> server = core->lock_state()->server;
    EXPECT_EQ(server ? std::optional(Settings{server->url, server->pins}) : std::nullopt, replaced);
    EXPECT_TRUE(must(core->store().meta_get(kSessionKey)));
  }
}

// Any single sign of contact with the server is enough to keep it: a session, a nonzero cursor or
// a nonzero manifest version. An account with none of them can still drop its server.
TEST_F(Account, KeepsItsServerOnceTheServerHoldsTheAccount) {
  create_account();
  const Uuid vault_id = core->lock_state()->account->primary_vault;
  const auto change_vault = [&](void (*change)(VaultRow&)) {
    VaultRow row = must(core->store().existing_vault(vault_id));
    change(row);
    must(core->store().vault_put(row));
  };
  const struct {
    const char* state;
    std::function<void()> reach;
    bool kept;
  } cases[] = {
      {"made here only", [] {}, false},
      {"signed in", [&] { must(core->store().meta_put(kSessionKey, bytes_of("token"))); }, true},
      {"pulled from", [&] { change_vault([](VaultRow& row) { row.cursor = 1; }); }, true},
      {"signed for", [&] { change_vault([](VaultRow& row) { row.manifest_version = 1; }); }, true},
  };
  for (const auto& [state, reach, kept] : cases) {
    SCOPED_TRACE(state);
    must(core->configure_server("https://sync.example", {}));
    reach();
    EXPECT_EQ(outcome(core->forget_server()),
              kept ? "invalid input: an account already exists on this device" : "ok");
    reopen();
    EXPECT_EQ(core->lock_state()->server.has_value(), kept);
    // Back to an account made here only, so that the next case is decided by its own sign alone.
    must(core->store().meta_delete(kSessionKey));
    change_vault([](VaultRow& row) { row.cursor = row.manifest_version = 0; });
  }
}

}  // namespace
}  // namespace tindrell::test
