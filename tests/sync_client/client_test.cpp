#include <gmock/gmock.h>

#include "tests/sync_client/test_client.h"

namespace tindrell::test {
namespace {

using testing::StartsWith;

constexpr std::string_view kList = "GET /v1/devices";
constexpr std::string_view kFinish = "POST /v1/auth/login/finish";

/// The server checks every signature with a library of its own, and reports a nonce seen twice.
class Client : public testing::Test {
 protected:
  Client() { must(register_and_log_in(client_)); }

  std::string list() { return outcome(list_devices(client_)); }

  StandInServer server_{{{"registration", "open"}}};
  SyncClient client_ = bare_client(server_.url());
};

TEST_F(Client, GivesEachRefusalItsMeaning) {
  // A 403 ends the session only if its body holds both the code and the message; with the message
  // missing it is a plain server error with no text. The code counts for nothing under another
  // status, as the 500 shows.
  const struct {
    int status;
    std::string_view body;
    std::string_view error;
    bool ends_session = false;
  } cases[] = {
      {401, "", "not logged in", true},
      {403, R"({"code":"device_revoked","message":""})", "this device was removed from the account",
       true},
      {403, R"({"code":"device_revoked"})", "server returned 403 : "},
      {403, R"({"code":"no","message":"never","more":1})", "server returned 403 no: never"},
      {404, "", "not found"},
      {409, "", "version conflict"},
      {412, "", "revision conflict"},
      {500, R"({"code":"device_revoked","message":"y"})", "server returned 500 device_revoked: y"},
      {502, "<html>", "server returned 502 : "},
  };
  for (const auto& [status, body, error, ends_session] : cases) {
    // An earlier case may have ended the session, and without one the request would not be sent.
    // The canned answer comes whatever the token is.
    client_.set_session(SecretText("token"));
    server_.answer(kList, status, body);
    EXPECT_EQ(list(), error);
    EXPECT_EQ(client_.session_token().has_value(), !ends_session) << error;
  }

  // This request is not signed with the session, so a 401 to it says nothing about the session and
  // must leave it in place.
  server_.answer("GET /v1/server-info", 401, "");
  EXPECT_EQ(outcome(get_server_info(client_)), "server returned 401 : ");
  EXPECT_TRUE(client_.session_token());
}

TEST_F(Client, FollowsNoRedirect) {
  server_.control("answer",
                  {{"match", kList}, {"status", 307}, {"headers", {{"location", "/v1/devices"}}}});
  EXPECT_EQ(list(), "server returned 307 : ");
  // The target is the same route, so a redirect that was followed would show up as a second
  // request.
  EXPECT_EQ(server_.requests(kList).size(), 1);
}

TEST_F(Client, RefusesAnAnswerThatIsNotItsRecord) {
  const auto undecodable = StartsWith("unexpected server response: /v1/devices: ");
  // The bodies include text after a complete array, half of a surrogate pair, and 100,000 open
  // brackets under an unknown member, which must end in an error and not exhaust the stack.
  for (const std::string& body : std::vector<std::string>{
           "", "null", "{}", "[] junk", "[{", "[{}]", "[[]]", R"([{"name":"\ud800"}])",
           R"([{"unknown":)" + std::string(100'000, '[')}) {
    server_.answer(kList, 200, body);
    EXPECT_THAT(list(), undecodable) << body.substr(0, 20);
  }
  // Here the answer is real but for one member of the first device. "AA==", for example, decodes
  // to a single byte, too short for a P-256 key.
  const std::pair<const char*, json::Value> members[] = {
      {"platform", "beos"}, {"p256_pk", "AA=="}, {"approved", 1}, {"device_id", "../account"}};
  for (const auto& [name, value] : members) {
    server_.rewrite(kList, {0, name}, value);
    EXPECT_THAT(list(), undecodable) << name;
  }

  server_.control("drop", {{"match", kList}});
  EXPECT_THAT(list(), StartsWith("network: "));
  // The header announces 2 to the power of 40 bytes, one tebibyte, for a body of two. The
  // announced length is enough for a refusal.
  server_.control("answer",
                  {{"match", kList}, {"body", "[]"}, {"headers", {{"content-length", 1L << 40}}}});
  EXPECT_EQ(list(), "network: the answer is too large");
  // The faults are used up, and the same client works again without a new login.
  EXPECT_EQ(list(), "ok");
}

TEST_F(Client, QuotesOnlyTheStartOfAnEndlessText) {
  const std::string endless(100'000, 'x');
  // Both texts are 100,000 characters long, and the limit covers the whole error, so neither may
  // be quoted in full. The platform below reaches the error by another way, as a value that cannot
  // be decoded.
  server_.control("fail", {{"match", kList}, {"code", endless}, {"message", endless}});
  EXPECT_LT(list().size(), 3000);
  server_.rewrite(kList, {0, "platform"}, endless);
  EXPECT_LT(list().size(), 3000);
}

TEST_F(Client, SendsNothingWithoutASessionOrWithAControlCharacterInAToken) {
  const size_t sent = server_.requests().size();
  client_.set_session(std::nullopt);
  EXPECT_EQ(list(), "not logged in");
  for (const char control : {'\0', '\r', '\n', '\t', '\x7f'}) {
    // Adding the character to a string object keeps a null byte in the middle, where a plain
    // literal would end.
    const SecretText token(std::string("token") + control + "x-injected: 1");
    client_.set_session(token);
    EXPECT_EQ(list(), "network: the qx-session header holds a control character");
    // A header that comes with a single request is held to the same rule as the session, even when
    // the request is not signed.
    EXPECT_EQ(outcome(client_.send({.path = "/v1/server-info",
                                    .extra_header = HttpHeader{"qx-join-token", token},
                                    .is_signed = false})),
              "network: the qx-join-token header holds a control character");
  }
  EXPECT_EQ(server_.requests().size(), sent);
}

TEST_F(Client, SendsNothingThatTheDeviceFailedToSign) {
  // Hands out whatever its member holds. The test keeps a pointer to the signer that the client
  // uses, and so can change the outcome between two calls.
  struct BrokenSigner : KeySigner {
    SyncResult<Bytes> sign(ByteView /*message*/) const override { return signature; }
    SyncResult<Bytes> signature = Bytes(70);
  };
  const auto signer = std::make_shared<BrokenSigner>();
  SyncClient client(server_.url(), must(tls_config({})), signer, system_clock());
  client.set_session(SecretText("token"));
  EXPECT_EQ(outcome(list_devices(client)),
            "device signer: device signature must be 64 bytes (r||s), got 70");
  signer->signature = fail(SyncError(SyncError::Signer, "unplugged"));
  EXPECT_EQ(outcome(list_devices(client)), "device signer: unplugged");
  EXPECT_TRUE(server_.requests(kList).empty());
}

TEST_F(Client, RepeatsARequestOnAClosedConnectionOnceAndSignsItAfresh) {
  // The connection closes without an answer, as one does that the server gave up while it was
  // idle.
  server_.control("drop", {{"match", kList}, {"silent", true}});
  EXPECT_EQ(list(), "ok");
  const json::Value sent = server_.requests(kList);
  ASSERT_EQ(sent.size(), 2);
  // The server reports a nonce that it sees twice, so the repeat needs a signature of its own and
  // cannot be a copy of the first request.
  EXPECT_NE(sent[0]["headers"]["signature-input"], sent[1]["headers"]["signature-input"]);
  EXPECT_EQ(sent[1]["headers"]["user-agent"], "tindrell-core/1.0.0");
  EXPECT_EQ(sent[1]["headers"]["accept"], "*/*");

  // Five drops are more than one call can use up. It sends twice and gives up, which makes four
  // requests with the two above.
  server_.control("drop", {{"match", kList}, {"silent", true}, {"times", 5}});
  EXPECT_THAT(list(), StartsWith("network: "));
  EXPECT_EQ(server_.requests(kList).size(), 4);
}

TEST_F(Client, NeverRepeatsAPost) {
  SyncClient other = bare_client(server_.url());
  server_.control("drop", {{"match", kFinish}, {"silent", true}});
  EXPECT_THAT(outcome(register_and_log_in(other)), StartsWith("network: "));
  // One finish is the fixture's and one is the dropped request; a repeat would make three.
  EXPECT_EQ(server_.requests(kFinish).size(), 2);
}

TEST_F(Client, KeepsOnlyASessionThatItCanSend) {
  const std::string unusable = "unexpected server response: the session cannot be sent in a header";
  // The last case succeeds, but the answer still carries a session, which must not be kept while
  // the device waits for approval.
  const std::tuple<const char*, json::Value, std::string> lies[] = {
      {"session", nullptr, "unexpected server response: login ok without a session"},
      {"session", "token\r\nx-injected: 1", unusable},
      {"session", std::string(100'000, 'x'), unusable},
      {"status", "maybe", "unexpected server response: /v1/auth/login/finish: "},
      {"status", "pending_approval", "ok"},
  };
  for (const auto& [member, value, result] : lies) {
    // A new client has no session yet, so one found below could have come only from the false
    // answer.
    SyncClient other = bare_client(server_.url());
    server_.rewrite(kFinish, {member}, value);
    EXPECT_THAT(outcome(register_and_log_in(other)), StartsWith(result));
    EXPECT_FALSE(other.session_token());
  }
}

TEST_F(Client, LooksAnAccountUpByIdBeforeAddress) {
  const auto query = [&](const std::optional<Uuid>& id, const char* email) {
    // The answer does not matter here; the address that was asked for is read from the server's
    // log.
    std::ignore = prelogin(client_, id, email);
    const auto url = server_.requests("GET /v1/auth/prelogin").back()["url"].get<std::string>();
    return url.substr(url.find("prelogin"));
  };
  const Uuid id = Uuid::random();
  EXPECT_EQ(query(id, "ada@example.com"), "prelogin?account_id=" + to_string(id));
  // Blanks at the ends are trimmed, and the rest is encoded as a form would be: the inner space
  // becomes a plus sign, and a real plus sign becomes %2B.
  EXPECT_EQ(query({}, " Ad\u00e4 +~*_-&#\x7f@example.com\n"),
            "prelogin?email=Ad%C3%A4+%2B%7E*_-%26%23%7F%40example.com");
  // An address of nothing but blanks counts as none, so the query is left out altogether.
  EXPECT_EQ(query({}, " \t"), "prelogin");
}

}  // namespace
}  // namespace tindrell::test
