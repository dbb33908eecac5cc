#include <gmock/gmock.h>

#include <future>

#include "qx-ffi/sync/devices.h"
#include "qx-ffi/sync/exchange.h"
#include "qx-ffi/sync/identity.h"
#include "qx-ffi/sync/registration.h"
#include "tests/support/test_device.h"

namespace tindrell::test {
namespace {

using testing::StartsWith;

constexpr std::string_view kPrelogin = "GET /v1/auth/prelogin";
constexpr std::string_view kLoginStart = "POST /v1/auth/login/start";
constexpr std::string_view kAccount = "GET /v1/account";
constexpr std::string_view kTooWeak = "KDF parameters below the allowed minimum";

std::string failure(const CoreError& error) {
  return to_string(error);
}

std::string internal(std::string_view text) {
  return failure(CoreError::internal(std::string(text)));
}

std::string sync(const TestDevice& device) {
  SyncReport report;
  return outcome(sync_account(*device.core, report));
}

class Account : public testing::Test {
 protected:
  Account() { first_.register_new_account(); }

  std::string sign_in(const SignIn& credentials) {
    const CoreResult<Login> login = sign_in_account(*second_.core, credentials);
    // A login that waits for approval is a success too, so it has to be told apart before the
    // result becomes text.
    return login == Login::PendingApproval ? "pending" : outcome(login);
  }
  std::string sign_in() { return sign_in(first_.credentials()); }
  void approve_everyone() { server_.control("options", {{"requireApproval", false}}); }

  // Registration stays open after the first account, which lets the second device enrol an account
  // of its own without a setup code.
  StandInServer server_{{{"registration", "open"}}};
  TestDevice first_{server_};
  // The name has 65 characters, which are 67 bytes in UTF-8. The server is expected to show the
  // first 64 characters, or 65 bytes, so a cut that counted bytes would be noticed.
  TestDevice second_{server_, std::string(63, 'x') + "\u00e4\u00f6"};
};

TEST_F(Account, ANewDeviceKeepsNothingUntilItIsApproved) {
  const std::string item = first_.add_login("Mail");
  ASSERT_EQ(sync(first_), "ok");
  EXPECT_EQ(sign_in(), "pending");
  // A pending sign-in has checked the password, yet it may leave neither an account nor a session
  // behind.
  EXPECT_FALSE(second_.core->has_account());
  EXPECT_FALSE(must(has_stored_session(*second_.core)));

  const DeviceRow waiting = must(fetch_devices(*first_.core)).at(1);
  EXPECT_EQ(waiting.device_id, second_.id());
  EXPECT_EQ(waiting.name, std::string(63, 'x') + "\u00e4");
  EXPECT_EQ(waiting.key_fingerprint, must(device_fingerprint(*second_.core)));
  EXPECT_FALSE(waiting.approved || waiting.revoked || waiting.current);
  // An id that reads as a path is refused because it is not a UUID.
  EXPECT_EQ(outcome(approve_device(*first_.core, "../tickets")),
            failure(CoreError::invalid("id must be a UUID")));
  must(approve_device(*first_.core, second_.id()));

  ASSERT_EQ(sign_in(), "ok");
  // Signing in brings the account but no vault: the id stays nil until the first sync has found
  // one.
  EXPECT_TRUE(second_.vault_id().is_nil());
  ASSERT_EQ(sync(second_), "ok");
  // Unlocking after a restart shows that the account and the item were stored and not just held in
  // memory.
  second_.reopen();
  must(second_.core->unlock(kMasterPassword, first_.secret_key));
  EXPECT_EQ(must(second_.core->get_item(item)).title, "Mail");
}

TEST_F(Account, ADeviceThatFindsNoVaultStartsOne) {
  // The first device has not synced, so the second finds no vault on the server and has to make
  // one. Its item must still open after a restart, which takes a vault key that was stored.
  second_.join(first_);
  ASSERT_EQ(sync(second_), "ok");
  const std::string item = second_.add_login("Mail");
  second_.reopen();
  must(second_.core->unlock(kMasterPassword, first_.secret_key));
  EXPECT_EQ(second_.item(item).title, "Mail");
}

TEST_F(Account, OnlyWrongSecretsAndRefusedProofsAreBadCredentials) {
  SignIn wrong_password = first_.credentials();
  wrong_password.master_password.push_back('!');
  SignIn wrong_key = first_.credentials();
  // Flipping one bit keeps the key's length, so the credentials are well formed and merely wrong.
  wrong_key.secret_key.data()[0] ^= 1;
  EXPECT_EQ(sign_in(wrong_password), failure(CoreError::BadCredentials));
  EXPECT_EQ(sign_in(wrong_key), failure(CoreError::BadCredentials));
  server_.answer("POST /v1/auth/login/finish", 401, "");
  EXPECT_EQ(sign_in(), failure(CoreError::BadCredentials));

  // This answer is valid base64 but no valid OPAQUE message. It counts as an internal error, so a
  // broken server is not mistaken for a wrong password.
  server_.rewrite(kLoginStart, {"ke2"}, encode_base64(Base64::UrlSafe, Bytes(319)));
  EXPECT_THAT(sign_in(), StartsWith(internal("authentication failed: OPAQUE: ")));
}

TEST_F(Account, ADeviceThatHasTheAccountTakesNoWordOfTheServerAboutIt) {
  first_.core->lock();
  EXPECT_EQ(must(sign_in_account(*first_.core, first_.credentials())), Login::Done);
  EXPECT_FALSE(first_.core->is_locked());
  // The log reaches back to the fixture, so registering the account asked neither question either.
  EXPECT_TRUE(server_.requests(kPrelogin).empty());
  EXPECT_TRUE(server_.requests(kAccount).empty());
}

TEST_F(Account, ASessionOutlivesARestartAndIsRenewedWhenItExpires) {
  first_.reopen();
  must(first_.core->unlock(kMasterPassword, first_.secret_key));
  EXPECT_EQ(sync(first_), "ok");
  // The one login start belongs to the registration: after the restart the stored session was used
  // again.
  EXPECT_EQ(server_.requests(kLoginStart).size(), 1);

  server_.control("expire-sessions");
  // A plain request just reports the expired session. The sync can log in again because the core
  // is unlocked, which makes the second login start.
  EXPECT_EQ(outcome(fetch_devices(*first_.core)), failure(CoreError::NotAuthenticated));
  EXPECT_EQ(sync(first_), "ok");
  EXPECT_EQ(server_.requests(kLoginStart).size(), 2);
  // The core stays locked this time; the renewed session was stored and is enough to list the
  // devices.
  first_.reopen();
  EXPECT_TRUE(must(fetch_devices(*first_.core)).at(0).current);
}

TEST_F(Account, ARevokedDeviceKeepsItsItemsAndStartsOverAsAStranger) {
  second_.join(first_);
  ASSERT_EQ(sync(second_), "ok");
  const std::string item = second_.add_login("Mail");
  const std::string old_id = second_.id();
  must(delete_device(*first_.core, old_id));
  EXPECT_TRUE(must(fetch_devices(*first_.core)).at(1).revoked);

  // On hearing that it was revoked, the device gives up its key and its session. Its id is
  // therefore new, and the next sync has nothing to authenticate with until the account is
  // unlocked.
  EXPECT_EQ(outcome(fetch_devices(*second_.core)), failure(CoreError::DeviceRevoked));
  EXPECT_NE(second_.id(), old_id);
  EXPECT_FALSE(must(has_stored_session(*second_.core)));
  EXPECT_EQ(sync(second_), failure(CoreError::NotAuthenticated));

  must(second_.core->unlock(kMasterPassword, first_.secret_key));
  // The sync logs in under the new id, which the server treats as a device still to be approved.
  // The local items are not touched by this.
  EXPECT_EQ(sync(second_), failure(CoreError::PendingApproval));
  EXPECT_EQ(second_.item(item).title, "Mail");
  must(approve_device(*first_.core, second_.id()));
  EXPECT_EQ(sync(second_), "ok");
}

TEST_F(Account, ARevokedLoginIsTriedOnceMoreOnlyWithATicket) {
  // Signs in as a device that waits for approval and then revokes it, so that its next login is
  // refused.
  const auto revoke_second = [&] {
    EXPECT_EQ(sign_in(), "pending");
    must(delete_device(*first_.core, second_.id()));
  };
  revoke_second();
  // The refusal also replaces the device's key, which is why the next call of the helper gets
  // "pending" again.
  EXPECT_EQ(sign_in(), failure(CoreError::DeviceRevoked));

  SignIn with_ticket = first_.credentials();
  with_ticket.extras.ticket = must(create_ticket(*first_.client())).ticket;
  // Two refusals are just enough for the first try and the one repeat. A third try would succeed
  // here, and a single one would leave a refusal over for the sign-in that follows.
  server_.control(
      "fail", {{"match", kLoginStart}, {"status", 403}, {"code", "device_revoked"}, {"times", 2}});
  EXPECT_EQ(sign_in(with_ticket), failure(CoreError::DeviceRevoked));

  revoke_second();
  // The real revocation is met by the first try, and the repeat gets in under a new key. The
  // refused logins have not used up the ticket.
  EXPECT_EQ(sign_in(with_ticket), "ok");
}

TEST_F(Account, ALyingPreloginGetsNoProofOfThePassword) {
  // One parameter is changed at a time, so each must be refused by itself. A memory size of 65535
  // KiB, for example, is one short of 64 MiB.
  const std::pair<const char*, json::Value> weakened[] = {
      {"alg", "argon2i"}, {"m_kib", 65535}, {"t", 2}, {"p", 0}, {"salt", std::string(20, 'A')}};
  for (const auto& [name, value] : weakened) {
    server_.rewrite(kPrelogin, {"kdf", name}, value);
    EXPECT_EQ(sign_in(), internal(kTooWeak)) << name;
  }
  for (const char* name : {"m_kib", "t", "p"}) {
    // The largest values pass the check for a minimum and fail in the key derivation, hence the
    // other error.
    server_.rewrite(kPrelogin, {"kdf", name}, UINT32_MAX);
    EXPECT_EQ(sign_in(), failure(CryptoError::Kdf)) << name;
  }
  server_.rewrite(kPrelogin, {"account_id"}, to_string(Uuid::random()));
  EXPECT_EQ(
      sign_in(),
      failure(CoreError::invalid("the server holds a different account than the setup code")));
  // The one login start is the fixture's own: the sign-ins above ended before any message made
  // from the password was sent.
  EXPECT_EQ(server_.requests(kLoginStart).size(), 1);
}

TEST_F(Account, ALieAboutTheAccountLeavesTheDeviceWithoutOne) {
  // Without this the sign-in would end as pending and not get as far as the account.
  approve_everyone();
  const AccountRecord real = must(first_.core->unlocked()).account;
  // Writing a value and reading it back gives the JSON form in which the server would send it.
  const auto on_the_wire = [](const auto& value) {
    return must(json::read<json::Value>(json::write(value)));
  };
  const std::string swapped = internal("server account keys do not match the keyset");
  // This keyset names the right account but is sealed under a random key, so the user's secrets
  // cannot open it.
  const Envelope foreign =
      must(seal_keyset(Keyset::generate(real.account_id), random_secret<32>()));
  // The last three lies swap the two public keys or lengthen one by a byte. They show up when
  // compared with the keys inside the unwrapped keyset.
  const std::tuple<std::vector<json::Value>, json::Value, std::string> lies[] = {
      {{"account_id"}, to_string(Uuid::random()), internal("server returned a different account")},
      {{"kdf", "t"}, 2, internal(kTooWeak)},
      {{"wrapped_keyset"}, on_the_wire(foreign), failure(CoreError::BadCredentials)},
      {{"enc_pk"}, on_the_wire(real.sig_pk), swapped},
      {{"sig_pk"}, on_the_wire(real.enc_pk), swapped},
      {{"sig_pk"}, on_the_wire(concat({real.sig_pk, Bytes{0}})), swapped},
  };
  for (const auto& [path, value, error] : lies) {
    server_.rewrite(kAccount, path, value);
    EXPECT_EQ(sign_in(), error);
    // A device left with an account would not ask the server at its next sign-in, and the lies
    // after this one would go untested.
    EXPECT_FALSE(must(second_.core->store().meta_get(kAccountKey)));
    EXPECT_TRUE(second_.core->is_locked());
  }

  // Stored, parameters that are strong but wrong would lock the user out.
  server_.rewrite(kAccount, {"kdf", "t"}, 4);
  // Four passes the minimum, so the sign-in goes through. The unlock after the restart fails
  // unless the parameters that the login had worked with were stored in its place.
  ASSERT_EQ(sign_in(), "ok");
  second_.reopen();
  EXPECT_EQ(outcome(second_.core->unlock(kMasterPassword, first_.secret_key)), "ok");
}

TEST_F(Account, AVaultCreatedDuringASignInSurvivesIt) {
  approve_everyone();
  // Stops the sign-in at its account request, after it has begun on a device without an account,
  // so that the new vault comes first.
  const json::Value held = server_.control("hold", {{"match", kAccount}});
  auto signing_in = std::async(std::launch::async, [&] { return sign_in(); });
  server_.control("reached", held);
  second_.create_account();
  server_.control("release", held);
  EXPECT_EQ(signing_in.get(), "invalid input: an account already exists on this device");
  second_.reopen();
  // The second device's own secret key still unlocks, so the sign-in did not write over the new
  // account.
  EXPECT_EQ(outcome(second_.core->unlock(kMasterPassword, second_.secret_key)), "ok");
}

TEST_F(Account, RegistrationSaysWhyItFailedAndCanBeTriedAgain) {
  const auto enrol = [&](std::string_view email) {
    return register_account(*second_.core, "", std::string(email));
  };
  EXPECT_EQ(outcome(enrol(kEmail)), failure(CoreError::NoAccount));
  second_.create_account();

  // The first device holds this address, so the server refuses it by itself. The canned answer
  // then refuses a free address at the finish step, and both must read the same.
  const std::string taken =
      failure(SyncError::server(409, "account_exists", "this account already exists"));
  EXPECT_EQ(outcome(enrol(kEmail)), taken);
  server_.answer("POST /v1/setup/finish", 409,
                 R"({"code":"account_exists","message":"this account already exists"})");
  EXPECT_EQ(outcome(enrol("bob@example.com")), taken);

  // The 84 letters decode to 63 zero bytes, which are valid base64 but no OPAQUE response.
  server_.rewrite("POST /v1/setup/start", {"registration_response"}, std::string(84, 'A'));
  EXPECT_THAT(outcome(enrol("bob@example.com")),
              StartsWith(internal("authentication failed: OPAQUE: ")));
  EXPECT_FALSE(must(has_stored_session(*second_.core)));

  // The failed attempts have kept the local account and stored no session, so the same call can
  // now succeed.
  EXPECT_EQ(outcome(enrol("bob@example.com")), "ok");
  EXPECT_TRUE(must(has_stored_session(*second_.core)));
}

TEST_F(Account, TheServerSaysHowItTakesNewAccounts) {
  const std::tuple<json::Value, bool, bool> modes[] = {
      {nullptr, false, false}, {"invite", true, false}, {"open", true, true}};
  for (const auto& [mode, enabled, open] : modes) {
    server_.control("options", {{"registration", mode}});
    const ServerSetupStatus status = must(server_info(*second_.core));
    // The fixture has already registered the first account, so setup is closed whatever the mode.
    EXPECT_FALSE(status.setup_open);
    EXPECT_EQ(status.registration_enabled, enabled);
    EXPECT_EQ(status.registration_open, open);
  }
}

TEST_F(Account, TheClientIsKeptUntilTheServerChanges) {
  const std::shared_ptr<SyncClient> client = first_.client();
  EXPECT_EQ(first_.client(), client);
  // A new address replaces the client that was kept, and its trailing slash is dropped from the
  // base.
  must(first_.core->configure_server("http://localhost:1/", {}));
  EXPECT_EQ(first_.client()->base(), "http://localhost:1");
  EXPECT_EQ(outcome(sync_client(*TestVault().core)), failure(CoreError::NotConfigured));
}

TEST_F(Account, QuittingAlsoStopsClientsThatAreBuiltLater) {
  first_.core->stop_requests();
  EXPECT_EQ(fetch_devices(*first_.core).error().kind, CoreError::Network);
  // Configuring the server replaces the client, so this failure shows that the stop belongs to the
  // core and not to one client.
  must(first_.core->configure_server(server_.url(), {}));
  EXPECT_EQ(fetch_devices(*first_.core).error().kind, CoreError::Network);
}

}  // namespace
}  // namespace tindrell::test
