#pragma once

#include <sys/types.h>

#include "qx-base/json_value.h"
#include "qx-sync/client/http.h"

namespace tindrell::test {

/// The stand-in sync server of sync_server/, running for as long as this lives. When it ends, the
/// test fails if the server has seen anything that a correct client would not send. Programs that
/// use it run in the top folder of the project.
class StandInServer {
 public:
  static constexpr std::string_view kSetupCode = "setup-code";
  static constexpr std::string_view kInviteCode = "invite-code";

  /// `options` are those of sync_server/index.js. With TLS, `root` (DER) vouches for the server;
  /// without one the server cannot be controlled.
  explicit StandInServer(const json::Value& options = json::Value::object(),
                         const std::optional<Bytes>& root = {});
  StandInServer(const StandInServer&) = delete;
  StandInServer& operator=(const StandInServer&) = delete;
  ~StandInServer();

  const std::string& url() const { return url_; }

  /// Runs one of the commands that sync_server/main.js lists. Safe on any thread.
  ///
  ///     server.control("fail", {{"match", "GET /v1/vaults"}, {"status", 503}});
  json::Value control(std::string_view command,
                      const json::Value& arguments = json::Value::object());

  /// Gives the next request that matches this answer, without serving it.
  void answer(std::string_view match, int status, std::string_view body);
  /// Lies in the next success that matches: sets the value at a path of keys and indexes.
  void rewrite(std::string_view match, const std::vector<json::Value>& path,
               const json::Value& value);
  /// The requests so far that match, oldest first.
  json::Value requests(std::string_view match = "**");

 private:
  pid_t process_ = 0;
  /// The server's standard input and output. It exits when this closes, even if the test crashes.
  int channel_ = -1;
  std::string url_;
  std::optional<HttpClient> control_;
};

}  // namespace tindrell::test
