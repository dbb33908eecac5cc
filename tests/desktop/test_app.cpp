/*
 * Starts the real program on fake platform parts and a temporary home, and sends it commands as
 * the page would. answer does the sending; call turns the result into text, and value parses it
 * and insists on success. The other helpers build on these or handle files in the data folder.
 */
#include "tests/desktop/test_app.h"

#include <cstdlib>
#include <future>

#include "desktop/src/commands/dispatcher.h"
#include "desktop/src/startup.h"
#include "platform/files.h"

namespace tindrell::test {

TestApp::TestApp() {
  // Keeps the program away from the socket, the keys and the TPM of whoever runs the tests.
  for (const char* name : {"XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TINDRELL_IPC_DIR"}) {
    setenv(name, home_.path().c_str(), 1);
  }
  setenv("TINDRELL_DEVICE_KEY", "file", 1);
  setenv("TINDRELL_TPM", "device:/nonexistent", 1);
  std::filesystem::permissions(home_.path(), std::filesystem::perms::owner_all);

  // The callbacks and the environment must be in place before restart sets up the program.
  shell_.on_event = [this](std::string_view event, std::string_view payload) {
    if (event == "locked") locks_.lock()->push_back(must(json::read<std::string>(payload)));
  };
  shell_.on_exit = [this](int status) { exit_status_ = status; };
  must(restart());
}

Result<void> TestApp::restart() {
  // The old program must go first, because it was given a reference to the clock that emplace
  // destroys. The data folder stays, so stored files survive a restart, while time begins anew.
  app_.reset();
  clock_.emplace();
  app_ = TRY(desktop::setup_app(
      {*clock_, shell_, clipboard_, session_, data_protection_, pin_prompt_, *file_reader_},
      data_dir()));
  return {};
}

platform::Answer TestApp::answer(std::string name, std::string_view body,
                                 platform::Invoke::BodyKind kind) {
  std::promise<platform::Answer> promise;
  std::future<platform::Answer> future = promise.get_future();
  // The answer may come from another thread, so the promise moves into the callback and the caller
  // blocks on the future. A command that never answers would hang the test.
  auto respond = [promise = std::move(promise)](platform::Answer answer) mutable {
    promise.set_value(std::move(answer));
  };
  desktop::invoke_handler(
      *app_, {std::move(name), kind, SecretBytes(body.begin(), body.end()), std::move(respond)});
  return future.get();
}

std::string TestApp::call(std::string name, const json::Value& args) {
  const platform::Answer result = answer(std::move(name), json::write(args));
  return result ? std::string(result->view()) : "error: " + result.error();
}

json::Value TestApp::value(std::string name, const json::Value& args) {
  return must(json::read<json::Value>(must(answer(std::move(name), json::write(args)))));
}

std::string TestApp::create_vault() {
  return value("create_local_account", {{"masterPassword", kMasterPassword}});
}

std::string TestApp::save_login(json::Value item) {
  // emplace keeps a value that is already there, so these are only defaults.
  item.emplace("title", "Login");
  item.emplace("urls", json::Value::array());
  return value("save_item", {{"item", item}});
}

std::string TestApp::file(std::string_view name) const {
  // A file that does not exist reads as an empty text.
  return std::string(text_of(must(platform::read_file(data_dir() / name)).value_or(SecretBytes())));
}

void TestApp::put_file(std::string_view name, std::string_view content) const {
  must(platform::write_file_atomic(data_dir() / name, bytes_of(content)));
}

void TestApp::block_file(std::string_view name) const {
  std::filesystem::remove(data_dir() / name);
  // The directory is not empty, so a file can neither be written to this path nor renamed over it.
  std::filesystem::create_directories(data_dir() / name / "in the way");
}

}  // namespace tindrell::test
