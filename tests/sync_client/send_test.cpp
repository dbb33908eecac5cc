/*
 * Checks how SyncClient turns server answers, lost connections and its own session state into
 * outcomes, and how server addresses and pins are read. The Send fixture registers an account and
 * logs in before each test, so signed calls start with a session. Tests then replace the session
 * or script the server, and look at the requests the server recorded to learn what was really
 * sent.
 */
#include <gmock/gmock.h>

#include "qx-sync/client/vaults.h"
#include "tests/sync_client/test_client.h"

namespace tindrell::test {
namespace {

using testing::StartsWith;

class Send : public testing::Test {
 protected:
  Send() { must(register_and_log_in(client_)); }

  // Declared before client_, whose initialiser needs the URL. Both exist by the time the
  // constructor body logs in.
  StandInServer server_;
  SyncClient client_ = bare_client(server_.url());
};

TEST_F(Send, EachStatusHasItsMeaning) {
  const std::string error = R"({"code":"x","message":"y","more":1})";
  const std::string revoked = R"({"code":"device_revoked","message":""})";
  // Two answers end the session: a 401 to a signed request, and a 403 whose body is a full error
  // with the code device_revoked. A 401 to an unsigned request says nothing about the session. A
  // body without a message does not count as an error, so its code is left out of the outcome and
  // the session stays.
  const struct {
    int status;
    std::string body;
    bool is_signed;
    std::string outcome;
    bool keeps_session = true;
  } cases[] = {
      {204, "", true, "ok"},
      {302, "", true, "server returned 302 : "},
      {401, error, true, "not logged in", false},
      {401, error, false, "server returned 401 x: y"},
      {403, revoked, true, "this device was removed from the account", false},
      {403, R"({"code":"device_revoked"})", true, "server returned 403 : "},
      {404, error, true, "not found"},
      {409, error, true, "version conflict"},
      {412, "<html>", true, "revision conflict"},
      {500, error, true, "server returned 500 x: y"},
  };
  for (const auto& each : cases) {
    // An earlier row may have cleared the session. Any token will do, as the answer is scripted.
    client_.set_session(SecretText("token"));
    server_.answer("**", each.status, each.body);
    EXPECT_EQ(outcome(client_.send({.path = "/v1/x", .is_signed = each.is_signed})), each.outcome);
    EXPECT_EQ(client_.session_token().has_value(), each.keeps_session) << each.outcome;
  }
}

TEST_F(Send, BadAnswersAreErrorsAndLeaveTheClientUsable) {
  // Arrays nested 100,000 deep have to come back as an ordinary error and not exhaust the stack.
  const std::string deep = R"([{"x":)" + std::string(100'000, '[');
  for (const std::string_view body : {"", "[", "[] junk", "{}", "[{}]", "null", deep.c_str()}) {
    server_.answer("**", 200, body);
    EXPECT_THAT(outcome(list_vaults(client_)),
                StartsWith("unexpected server response: /v1/vaults: "));
  }
  server_.control("drop", {{"match", "**"}});
  EXPECT_THAT(outcome(list_vaults(client_)), StartsWith("network: "));
  EXPECT_EQ(outcome(list_vaults(client_)), "ok");
}

TEST_F(Send, AClosedConnectionIsRetriedOnceAndNeverReplaysASignature) {
  server_.control("disconnect", {{"match", "GET /v1/vaults"}});
  EXPECT_EQ(outcome(list_vaults(client_)), "ok");
  const json::Value sent = server_.requests("GET /v1/vaults");
  ASSERT_EQ(sent.size(), 2);
  // The retry has to be signed anew, so the two requests must differ in their signature input.
  EXPECT_NE(sent[0]["headers"]["signature-input"], sent[1]["headers"]["signature-input"]);

  // Five disconnects are more than the client may use up, so a count of two shows that it gives up
  // after one retry.
  server_.control("disconnect", {{"match", "GET /v1/devices"}, {"times", 5}});
  EXPECT_THAT(outcome(list_devices(client_)), StartsWith("network: "));
  EXPECT_EQ(server_.requests("GET /v1/devices").size(), 2);
}

TEST_F(Send, NothingIsSentWithoutASessionOrWithAControlCharacterInAToken) {
  // Taken after the fixture has logged in, because registering already sent requests.
  const size_t before = server_.requests().size();
  for (const char control : {'\n', '\r', '\0', '\t', '\x7f'}) {
    // Appending to a std::string keeps '\0' as part of the token. With '\n' the value would
    // otherwise read as two header lines, the second being x-injected: 1.
    const SecretText token(std::string("a") + control + "x-injected: 1");
    client_.set_session(token);
    EXPECT_EQ(outcome(list_vaults(client_)),
              "network: the qx-session header holds a control character");
    const SyncRequest poll{.path = "/v1/join/x",
                           .extra_header = HttpHeader{"qx-join-token", token},
                           .is_signed = false};
    EXPECT_EQ(outcome(client_.send(poll)),
              "network: the qx-join-token header holds a control character");
  }
  client_.set_session(std::nullopt);
  EXPECT_EQ(outcome(list_vaults(client_)), "not logged in");
  EXPECT_EQ(server_.requests().size(), before);
}

TEST_F(Send, PreloginPrefersTheIdAndFormEncodesTheAddress) {
  const auto query = [&](const std::optional<Uuid>& id, const std::string& email) {
    // The result does not matter here; the query is cut out of the URL that the server recorded
    // last.
    std::ignore = prelogin(client_, id, email);
    const std::string url = server_.requests().back()["url"];
    return url.substr((server_.url() + "/v1/auth/prelogin").size());
  };
  // Outer whitespace goes, an inner space becomes +, a typed + becomes %2B, and é becomes its two
  // UTF-8 bytes. As in form encoding, * stays and ~ does not.
  EXPECT_EQ(query({}, " A b+é&~*%@x.org\n"), "?email=A+b%2B%C3%A9%26%7E*%25%40x.org");
  EXPECT_EQ(query(Uuid{}, "a@x.org"), "?account_id=" + to_string(Uuid{}));
  EXPECT_EQ(query({}, "  "), "");
}

TEST(ServerSettings, PlainHttpIsForThisComputerOnly) {
  const std::string https_only = "configuration: server URL must use https";
  const std::string no_query = "configuration: server URL must not have a query or fragment";
  const std::pair<std::string, std::string> cases[] = {
      {" https://Sync.EXAMPLE.com:443/ ", "https://sync.example.com"},
      {"https://example.com/vault//", "https://example.com/vault"},
      {"http://a.localhost:8080", "http://a.localhost:8080"},
      {"http://127.8.9.10", "http://127.8.9.10"},
      {"http://[::1]", "http://[::1]"},
      {"http://10.0.0.1", https_only},
      {"http://127.0.0.1.example.com", https_only},
      {"http://localhost@example.com", https_only},
      {"ftp://localhost", https_only},
      {"https://example.com?", no_query},
      {"https://example.com#", no_query},
  };
  for (const auto& [address, expected] : cases) {
    const auto base = check_server_url(address);
    EXPECT_EQ(base ? *base : outcome(base), expected);
  }
}

TEST(ServerSettings, APinIsASha256DigestInEitherBase64) {
  Pin pin;
  // This byte gives + and / in one alphabet and - and _ in the other, so the two encodings really
  // differ.
  pin.fill(0xfb);
  const std::string standard = encode_base64(Base64::Standard, pin);
  const std::string url_safe = encode_base64(Base64::UrlSafe, pin);
  EXPECT_THAT(must(tls_config({standard, " sha256/sha256/" + url_safe, url_safe + "=="})).pins,
              testing::ElementsAre(pin, pin, pin));
  // 32 bytes take 43 characters and one = of padding, so this cuts off just the padding, which the
  // standard alphabet requires.
  const std::string unpadded = standard.substr(0, 43);
  EXPECT_EQ(outcome(tls_config({unpadded})), "configuration: pin is not base64: " + unpadded);
  // AAAA is valid base64 but holds 3 bytes instead of 32.
  EXPECT_EQ(outcome(tls_config({" AAAA"})), "configuration: pin is not a SHA-256 hash:  AAAA");
}

}  // namespace
}  // namespace tindrell::test
