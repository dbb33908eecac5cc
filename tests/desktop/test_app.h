#pragma once

#include <gmock/gmock.h>

#include "desktop/src/app.h"
#include "desktop/src/qr/setup_file.h"
#include "qx-base/json_value.h"
#include "tests/support/fake_data_protection.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/test_vault.h"
#include "tests/support/ticking_clock.h"

namespace tindrell::test {

/// The whole program in this process, among fakes. It starts without a vault.
class TestApp : public testing::Test {
 protected:
  TestApp();

  /// Quits, if the program runs, and starts it on the same data folder.
  Result<void> restart();

  /// Runs a command and waits for its answer.
  platform::Answer answer(std::string name, std::string_view body,
                          platform::Invoke::BodyKind kind = platform::Invoke::BodyKind::Json);
  /// The answer as JSON text, or the error behind "error: ".
  std::string call(std::string name, const json::Value& args = json::Value::object());
  /// The result of a command that has to succeed.
  json::Value value(std::string name, const json::Value& args = json::Value::object());

  /// Gives the Secret Key.
  std::string create_vault();
  void unlock() { value("unlock", {{"masterPassword", kMasterPassword}}); }
  bool locked() const { return app_->vault->is_locked(); }
  /// Fills in the required members, and gives the new item's id.
  std::string save_login(json::Value item = json::Value::object());

  /// The reasons of the "locked" events since the last call.
  std::vector<std::string> take_locks() { return std::exchange(*locks_.lock(), {}); }

  std::filesystem::path data_dir() const { return home_ / "nested/data"; }
  /// Empty when the file is missing.
  std::string file(std::string_view name) const;
  void put_file(std::string_view name, std::string_view content) const;
  /// Makes every write of that file fail.
  void block_file(std::string_view name) const;

  struct NobodyThere final : platform::PinPrompt {
    std::optional<SecretText> ask(platform::PinPurpose, std::stop_token) override { return {}; }
  };

  std::unique_ptr<platform::IsolatedWork> file_reader_ = desktop::start_file_reader();
  TempFolder home_;
  std::optional<TickingClock> clock_;
  FakeShell shell_;
  FakeClipboard clipboard_;
  FakeSession session_;
  FakeDataProtection data_protection_;
  NobodyThere pin_prompt_;
  Guarded<std::vector<std::string>> locks_;
  std::optional<int> exit_status_;
  std::unique_ptr<desktop::App> app_;
};

}  // namespace tindrell::test
