#include "qx-sync/client/http.h"

#include <gmock/gmock.h>

#include <future>

#include "tests/sync_client/test_client.h"

namespace tindrell::test {
namespace {

using namespace std::chrono_literals;

class Http : public testing::Test {
 protected:
  HttpRequest info() const { return {.url = server_.url() + "/v1/server-info"}; }
  json::Value hold() { return server_.control("hold", {{"match", "GET /v1/server-info"}}); }

  StandInServer server_;
  HttpClient http_{{}};
};

TEST_F(Http, AStopEndsTheStalledRequestAndAllLaterOnes) {
  std::stop_source stop;
  HttpClient http({.stop = stop.get_token()});
  const json::Value held = hold();
  auto stalled = std::async(std::launch::async, [&] { return outcome(http.fetch(info())); });
  // The stalled request has to take the hold before the next fetch is sent, since that one is
  // expected to be answered.
  server_.control("reached", held);
  EXPECT_EQ(outcome(http.fetch(info())), "ok");

  stop.request_stop();
  EXPECT_EQ(stalled.get(), "the request was cancelled");
  EXPECT_EQ(outcome(http.fetch(info())), "the request was cancelled");
  // Two, not three: the fetch after the stop fails without reaching the server.
  EXPECT_EQ(server_.requests().size(), 2);
}

TEST_F(Http, ASilentServerTimesOut) {
  server_.control("hold", {{"match", "**"}, {"times", 2}});
  HttpRequest request = info();
  // A limit of 0ms has to end the request as well, rather than mean no limit.
  for (const auto limit : {50ms, 0ms}) {
    request.timeout = limit;
    EXPECT_THAT(outcome(http_.fetch(request)), testing::ContainsRegex("[Tt]ime.*out"));
  }
}

TEST_F(Http, AnAnswerHasASizeLimit) {
  // The limit has to hold both when the size is announced and when the body comes in chunks. It is
  // inclusive: 100,000 bytes pass a limit of 100,000 and fail one of 99,999.
  for (const char* header : {"content-length", "x-chunked"}) {
    server_.control("answer", {{"match", "**"},
                               {"times", 2},
                               {"body", std::string(100'000, 'x')},
                               {"headers", {{header, 100'000}}}});
    EXPECT_EQ(outcome(http_.fetch(info(), 99'999)), "the answer is too large");
    EXPECT_EQ(http_.fetch(info(), 100'000).value().body.size(), 100'000);
  }
}

TEST_F(Http, FollowsRedirectsOnlyWhenToldAndOnlyToTheWeb) {
  const auto redirect_to = [&](std::string_view location) {
    server_.control("answer",
                    {{"match", "**"}, {"status", 302}, {"headers", {{"location", location}}}});
  };
  redirect_to("/v1/server-info");
  EXPECT_EQ(http_.fetch(info()).value().status, 302);

  HttpClient following({.follow_redirects = true});
  redirect_to("/v1/server-info");
  EXPECT_EQ(following.fetch(info()).value().status, 200);
  redirect_to("file:///etc/passwd");
  EXPECT_FALSE(following.fetch(info()));
}

TEST_F(Http, LoopbackRequestsPassNoProxy) {
  // The variables belong to the whole process, so they are unset again below for the tests that
  // follow.
  for (const char* name : {"http_proxy", "all_proxy"}) setenv(name, "http://127.0.0.1:1", 1);
  EXPECT_EQ(outcome(http_.fetch(info())), "ok");
  for (const char* name : {"http_proxy", "all_proxy"}) unsetenv(name);
}

}  // namespace
}  // namespace tindrell::test
