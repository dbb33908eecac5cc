#pragma once

#include "qx-ffi/core.h"
#include "tests/support/fake_clock.h"
#include "tests/support/results.h"
#include "tests/support/temp_folder.h"

namespace tindrell::test {

inline constexpr std::string_view kMasterPassword = "correct horse battery staple";

/// A core over a real database in a folder of its own, on a fake clock. Starts without an account.
struct TestVault {
  TestVault() { reopen(); }

  /// As after a restart of the program.
  void reopen();
  void create_account();
  /// Returns the new item's id.
  std::string add_login(std::string title, std::string_view password = "hunter2");
  /// Marks every pending row as confirmed by a server.
  void confirm_pending();
  /// Runs statements over a second connection, as another program might.
  void run_sql(const std::string& statements) const;

  std::filesystem::path database() const { return folder / "vault.sqlite"; }
  Uuid vault_id() const { return core->lock_state()->account.value().primary_vault; }
  std::optional<ItemRow> row(std::string_view id) const;
  Item item(std::string_view id) const;

  TempFolder folder;
  FakeClock clock;
  std::shared_ptr<Core> core;
  SecretText secret_key;
};

}  // namespace tindrell::test
