/*
 * Runs a core over a SQLite file in a temporary folder and gives tests direct access to its rows.
 * Reopening puts a new core over the same file, and pending rows can be confirmed without a
 * server.
 */
#include "tests/support/test_vault.h"

#include <sqlite3.h>

#include "qx-base/handle.h"
#include "qx-ffi/store/sqlite_store.h"

namespace tindrell::test {

void TestVault::reopen() {
  // Lets go of the old core before the file is opened again. On the first call, from the
  // constructor, there is none.
  core.reset();
  core = must(Core::open(must(SqliteStore::open(database())), clock));
}

void TestVault::create_account() {
  secret_key = must(core->create_account(kMasterPassword));
}

std::string TestVault::add_login(std::string title, std::string_view password) {
  return must(core->save_item({.title = std::move(title), .password = SecretText(password)}));
}

void TestVault::confirm_pending() {
  const Uuid vault = vault_id();
  Store& store = core->store();
  // Rows are numbered on from the cursor: at 5, two pending rows get 6 and 7, and the cursor
  // becomes 7. The transaction keeps rows and cursor in step if a write fails.
  must(store.transaction([&]() -> StoreResult<void> {
    uint64_t revision = TRY(store.vault_cursor(vault));
    for (ItemRow& pending : TRY(store.items_pending(vault))) {
      pending.record.revision = ++revision;
      TRY(store.item_put_clean(vault, pending.record));
    }
    return store.set_vault_cursor(vault, revision);
  }));
}

void TestVault::run_sql(const std::string& statements) const {
  sqlite3* opened = nullptr;
  sqlite3_open(database().c_str(), &opened);
  // Closes the connection also when the error below is thrown; by then its text has been copied
  // into the exception.
  const Handle<sqlite3, sqlite3_close> connection(opened);
  if (sqlite3_exec(opened, statements.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(opened));
  }
}

std::optional<ItemRow> TestVault::row(std::string_view id) const {
  return must(core->store().item_get(vault_id(), must(Uuid::parse(id))));
}

Item TestVault::item(std::string_view id) const {
  return must(core->load_item(must(core->unlocked()), must(Uuid::parse(id)))).value();
}

}  // namespace tindrell::test
