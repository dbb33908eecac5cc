#include "nmh/src/relay.h"

#include "platform/frame.h"
#include "platform/ipc.h"
#include "qx-base/json.h"

namespace tindrell::nmh {
namespace {

using platform::IoError;
using platform::IoResult;
using Pipe = std::unique_ptr<platform::IpcConnection>;

constexpr std::string_view kUnavailableReply = R"({"code":"unavailable","t":"error"})";

struct Hello {
  std::string caller;
  std::string type = "nmh_hello";

  static constexpr auto json_record() {
    return json::record("Hello", json::member("caller", &Hello::caller),
                        json::member("t", &Hello::type));
  }
};

bool is_ok_reply(std::string_view reply) {
  json::Reader in(reply);
  bool ok = false;
  const auto read_member = [&](std::string_view name) -> json::Parsed<void> {
    if (name != "t") return in.skip();
    ok = TRY(in.string()) == "ok";
    return {};
  };
  return in.object("an object", read_member) && in.finish() && ok;
}

IoResult<SecretText> relay_message(platform::ByteStream& pipe, std::string_view message) {
  TRY(platform::write_frame(pipe, message));
  std::optional<SecretText> answer = TRY(platform::read_frame(pipe));
  if (!answer) return fail(IoError{.text = "app closed the connection"});
  return *std::move(answer);
}

IoResult<Pipe> connect_pipe(std::string_view caller) {
  Pipe pipe = TRY(platform::connect_ipc(platform::ipc_pipe_name()));
  const SecretText reply = TRY(relay_message(*pipe, json::write(Hello{std::string(caller)})));
  if (!is_ok_reply(reply)) return fail(IoError{.text = "unexpected hello reply"});
  return pipe;
}

/// Connects when there is no pipe. A message that failed is never sent again: it may have arrived.
IoResult<SecretText> ask_desktop(Pipe& pipe, std::string_view caller, std::string_view message) {
  if (!pipe) pipe = TRY(connect_pipe(caller));
  IoResult<SecretText> answer = relay_message(*pipe, message);
  if (!answer) pipe.reset();
  return answer;
}

}  // namespace

std::string find_caller(std::span<char* const> arguments) {
  std::string first = arguments.empty() ? "" : arguments[0];
  const std::string second = arguments.size() < 2 ? "" : arguments[1];
  if (first.starts_with("chrome-extension://")) return first;
  return second.starts_with("--") ? "" : second;
}

IoResult<void> relay_messages(platform::ByteStream& browser, std::string_view caller) {
  Pipe pipe;
  for (;;) {
    const std::optional<SecretText> message = TRY(platform::read_frame(browser));
    if (!message) return {};
    const IoResult<SecretText> answer = ask_desktop(pipe, caller, *message);
    TRY(platform::write_frame(browser, answer ? answer->view() : kUnavailableReply));
  }
}

}  // namespace tindrell::nmh
