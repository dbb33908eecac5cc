/*
 * Runs the sync server as a Node child process and steers it over HTTP. A socket pair serves as
 * the child's standard input and output: the constructor reads the server's URL from it, and the
 * destructor closes it to end the child. In between, control posts JSON to paths under /control/,
 * and the other commands are built on it.
 */
#include "tests/support/stand_in_server.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "qx-base/log.h"
#include "qx-sync/client/tls.h"

namespace tindrell::test {
namespace {

pid_t spawn_server(std::string options, int channel) {
  std::string node = "node";
  std::string script = "tests/support/sync_server/main.js";
  const std::array<char*, 4> arguments{node.data(), script.data(), options.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 stay open in the child, while the originals close on exec. The child
  // therefore holds no copy of the parent's end, which would keep it from seeing the channel
  // close.
  posix_spawn_file_actions_adddup2(&actions, channel, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, channel, STDOUT_FILENO);
  pid_t process = 0;
  // Returns the error number itself instead of setting errno.
  const int error = posix_spawnp(&process, "node", &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  require(error == 0, "starting node");
  return process;
}

std::string read_line(int channel) {
  std::string line;
  // Reads byte by byte, so nothing after the newline is consumed. If the child dies early the line
  // is cut short or empty.
  for (char c = 0; read(channel, &c, 1) == 1 && c != '\n';) line += c;
  return line;
}

}  // namespace

StandInServer::StandInServer(const json::Value& options, const std::optional<Bytes>& root) {
  std::array<int, 2> ends{};
  require(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) == 0, "socketpair");
  channel_ = ends[0];
  process_ = spawn_server(json::write(options), ends[1]);
  // With this copy left open, read_line would wait forever for a child that died without writing.
  close(ends[1]);
  url_ = read_line(channel_);
  require(url_.starts_with("http"), "starting the stand-in sync server");

  if (root) {
    // With TLS but no root, neither branch runs: control_ stays empty, the destructor skips its
    // check, and control throws from value().
    control_.emplace(HttpSettings{.tls = std::make_shared<TlsConfig>(*tls_config({}, {*root}))});
  } else if (!options.contains("tls")) {
    control_.emplace(HttpSettings{});
  }
}

StandInServer::~StandInServer() {
  if (control_) {
    // Asked before the channel closes, as the server exits then.
    EXPECT_EQ(json::write(control("violations")), "[]");
  }
  close(channel_);
  // Waits until the child is gone and leaves no zombie behind.
  waitpid(process_, nullptr, 0);
}

json::Value StandInServer::control(std::string_view command, const json::Value& arguments) {
  const std::string body = json::write(arguments);
  const HttpResult<HttpResponse> response = control_.value().fetch(
      {.method = HttpMethod::Post, .url = url_ + "/control/" + std::string(command), .body = body});
  if (response && is_success(response->status)) return *json::read<json::Value>(response->body);
  // Marks the test as failed but lets it go on, so callers get null in place of a reply.
  ADD_FAILURE() << command << ": " << (response ? response->body.view() : response.error().text);
  return nullptr;
}

void StandInServer::answer(std::string_view match, int status, std::string_view body) {
  control("answer", {{"match", match}, {"status", status}, {"body", body}});
}

void StandInServer::rewrite(std::string_view match, const std::vector<json::Value>& path,
                            const json::Value& value) {
  control("rewrite", {{"match", match}, {"path", path}, {"value", value}});
}

json::Value StandInServer::requests(std::string_view match) {
  return control("requests", {{"match", match}});
}

}  // namespace tindrell::test
