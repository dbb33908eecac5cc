#include <gmock/gmock.h>

#include <future>

#include "qx-ffi/sync/devices.h"
#include "qx-ffi/sync/identity.h"
#include "qx-ffi/sync/registration.h"
#include "tests/support/test_device.h"

namespace tindrell::test {
namespace {

using testing::StartsWith;

std::string zeros(size_t size) {
  return encode_base64(Base64::UrlSafe, Bytes(size));
}

/// `first_` has registered an account; `second_` is new.
class Account : public testing::Test {
 protected:
  Account() { first_.register_new_account(); }

  CoreResult<Login> sign_in() { return sign_in_account(*second_.core, first_.credentials()); }
  void approve_everyone() { server_.control("options", {{"requireApproval", false}}); }

  StandInServer server_;
  TestDevice first_{server_};
  TestDevice second_{server_, std::string(63, 'a') + "éé"};
};

TEST_F(Account, ANewDeviceKeepsNothingUntilItIsApproved) {
  EXPECT_EQ(must(sign_in()), Login::PendingApproval);
  EXPECT_FALSE(second_.core->has_account() || must(has_stored_session(*second_.core)));

  const DeviceRow row = must(fetch_devices(*first_.core)).at(1);
  EXPECT_EQ(row.name, std::string(63, 'a') + "é");
  EXPECT_EQ(row.key_fingerprint, must(device_fingerprint(*second_.core)));
  EXPECT_FALSE(row.approved || row.revoked || row.current);
  EXPECT_EQ(outcome(approve_device(*first_.core, "../x")), "invalid input: id must be a UUID");
  must(approve_device(*first_.core, row.device_id));

  EXPECT_EQ(must(sign_in()), Login::Done);
  EXPECT_EQ(must(second_.core->unlocked()).keyset->enc.secret_key,
            must(first_.core->unlocked()).keyset->enc.secret_key);
  second_.reopen();
  EXPECT_TRUE(must(fetch_devices(*second_.core)).at(1).current);
}

TEST_F(Account, AnExpiredSessionGivesWayToANewLogin) {
  server_.control("expire-sessions");
  EXPECT_EQ(fetch_devices(*first_.core).error().kind, CoreError::NotAuthenticated);
  EXPECT_EQ(must(sign_in_account(*first_.core, first_.credentials())), Login::Done);
  EXPECT_TRUE(server_.requests("GET /v1/auth/prelogin").empty());
  first_.reopen();
  EXPECT_EQ(outcome(fetch_devices(*first_.core)), "ok");
}

TEST_F(Account, ARevokedDeviceBecomesAnother) {
  second_.join(first_);
  const std::string old_id = second_.id();
  must(delete_device(*first_.core, old_id));
  EXPECT_EQ(fetch_devices(*second_.core).error().kind, CoreError::DeviceRevoked);
  EXPECT_NE(second_.id(), old_id);
  EXPECT_FALSE(must(has_stored_session(*second_.core)));
  EXPECT_FALSE(must(second_.core->unlocked()).opaque_password);
  EXPECT_EQ(must(sign_in()), Login::PendingApproval);

  server_.control("revoke", {{"device", second_.id()}});
  second_.join(first_);
  EXPECT_EQ(must(fetch_devices(*second_.core)).size(), 4);
  server_.control("revoke", {{"device", second_.id()}});
  EXPECT_EQ(sign_in().error().kind, CoreError::DeviceRevoked);
}

TEST_F(Account, WrongSecretsAndRefusedProofsAreBadCredentials) {
  SignIn wrong = first_.credentials();
  wrong.master_password.push_back('!');
  EXPECT_EQ(sign_in_account(*second_.core, wrong).error().kind, CoreError::BadCredentials);
  server_.answer("POST /v1/auth/login/finish", 401, "");
  EXPECT_EQ(sign_in().error().kind, CoreError::BadCredentials);
}

TEST_F(Account, WeakenedParametersNeverMeetThePassword) {
  const std::pair<std::string, json::Value> weak[] = {
      {"m_kib", 65535}, {"t", 2}, {"p", 0}, {"salt", zeros(15)}, {"alg", "argon2i"}};
  for (const auto& [name, value] : weak) {
    server_.rewrite("GET /v1/auth/prelogin", {"kdf", name}, value);
    EXPECT_EQ(outcome(sign_in()), "internal error: KDF parameters below the allowed minimum");
  }
  EXPECT_EQ(server_.requests("POST /v1/auth/login/start").size(), 1);
}

TEST_F(Account, ALyingServerLeavesNoAccount) {
  approve_everyone();
  const std::string stranger = new_request_id();
  const Bytes long_key = concat({must(first_.core->unlocked()).account.sig_pk, Bytes{0}});
  const std::string wrong_keys = "server account keys do not match the keyset";
  const struct {
    std::string request;
    std::vector<json::Value> path;
    json::Value value;
    std::string error;
  } lies[] = {
      {"GET **prelogin", {"account_id"}, stranger, "a different account than the setup code"},
      {"POST **start", {"ke2"}, zeros(319), "authentication failed: OPAQUE: "},
      {"POST **finish", {"session"}, nullptr, "login ok without a session"},
      {"POST **finish", {"session"}, "a\r\nb: c", "session holds a control character"},
      {"POST **finish", {"status"}, "maybe", "unexpected server response: /v1/auth/login/finish"},
      {"GET /v1/account", {"account_id"}, stranger, "server returned a different account"},
      {"GET /v1/account", {"kdf", "t"}, 2, "KDF parameters below the allowed minimum"},
      {"GET /v1/account", {"wrapped_keyset", "n"}, zeros(24), "wrong master password"},
      {"GET /v1/account", {"enc_pk"}, zeros(32), wrong_keys},
      {"GET /v1/account", {"sig_pk"}, encode_base64(Base64::UrlSafe, long_key), wrong_keys},
  };
  for (const auto& lie : lies) {
    server_.rewrite(lie.request, lie.path, lie.value);
    EXPECT_THAT(outcome(sign_in()), testing::HasSubstr(lie.error));
    EXPECT_FALSE(second_.core->has_account());
  }
}

TEST_F(Account, ASecondSaltFromTheServerCannotLockTheUserOut) {
  server_.rewrite("GET /v1/account", {"kdf", "salt"}, zeros(16));
  second_.join(first_);
  second_.reopen();
  EXPECT_EQ(outcome(second_.core->unlock(kMasterPassword, first_.secret_key)), "ok");
}

TEST_F(Account, AVaultCreatedDuringASignInSurvivesIt) {
  approve_everyone();
  const json::Value held = server_.control("hold", {{"match", "GET /v1/account"}});
  auto signing_in = std::async(std::launch::async, [&] { return outcome(sign_in()); });
  server_.control("reached", held);
  second_.create_account();
  server_.control("release", held);
  EXPECT_EQ(signing_in.get(), "invalid input: an account already exists on this device");
  second_.reopen();
  EXPECT_EQ(outcome(second_.core->unlock(kMasterPassword, second_.secret_key)), "ok");
}

TEST_F(Account, ADeviceThatReceivedNoVaultStartsOne) {
  second_.join(first_);
  must(store_session(*second_.core));
  const std::string id = second_.add_login("Mail");
  second_.reopen();
  must(second_.core->unlock(kMasterPassword, second_.secret_key));
  EXPECT_EQ(outcome(second_.core->get_item(id)), "ok");
}

TEST_F(Account, RegistrationReportsWhatTheServerRefuses) {
  EXPECT_FALSE(must(server_info(*second_.core)).registration_enabled);
  server_.control("options", {{"registration", "open"}});
  const ServerSetupStatus status = must(server_info(*second_.core));
  EXPECT_TRUE(status.registration_enabled && status.registration_open && !status.setup_open);

  second_.create_account();
  const auto register_as = [&](std::string_view email) {
    return outcome(register_account(*second_.core, "", std::string(email)));
  };
  EXPECT_THAT(register_as(kEmail), StartsWith("server error 409: "));
  server_.answer("POST /v1/setup/finish", 409, "");
  EXPECT_THAT(register_as("bob@example.com"), StartsWith("server error 409: "));
  EXPECT_EQ(register_as("bob@example.com"), "ok");
}

TEST_F(Account, QuittingAlsoStopsClientsThatAreBuiltLater) {
  first_.core->stop_requests();
  EXPECT_EQ(fetch_devices(*first_.core).error().kind, CoreError::Network);
  must(first_.core->configure_server(server_.url(), {}));
  EXPECT_EQ(fetch_devices(*first_.core).error().kind, CoreError::Network);
}

}  // namespace
}  // namespace tindrell::test
