// A new device's first pull of a large vault, and a sync that finds nothing to do. The server hands
// out prepared pages, so the little time that it takes is left in and counts against the client.

#include <sqlite3.h>

#include "bench/report.h"
#include "qx-base/handle.h"
#include "qx-base/log.h"
#include "qx-ffi/sync/exchange.h"
#include "qx-sync/engine/integrity.h"
#include "qx-sync/engine/rows.h"
#include "tests/support/test_device.h"

namespace tindrell::test {
namespace {

// Has to be a multiple of `kPageSize`, because the loops below step by whole pages: 10,000 items
// make 20 pages of 500.
constexpr size_t kItems = 10'000;
constexpr size_t kPageSize = 500;
constexpr int kRounds = 5;

using Connection = Handle<sqlite3, sqlite3_close_v2>;
using Statement = Handle<sqlite3_stmt, sqlite3_finalize>;
using SqlRow = std::vector<Handle<sqlite3_value, sqlite3_value_free>>;

Connection connect(const TestVault& vault) {
  sqlite3* opened = nullptr;
  require(sqlite3_open(vault.database().c_str(), &opened) == SQLITE_OK, "open the database");
  return Connection(opened);
}

Statement prepare(const Connection& database, const char* sql) {
  sqlite3_stmt* prepared = nullptr;
  require(sqlite3_prepare_v2(database.get(), sql, -1, &prepared, nullptr) == SQLITE_OK, sql);
  return Statement(prepared);
}

void execute(const Connection& database, const char* sql) {
  require(sqlite3_exec(database.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql);
}

// Copies the whole item table, with each value in its SQLite type, so that it can be written again
// without any conversion.
std::vector<SqlRow> stored_rows(const TestVault& vault) {
  const Connection database = connect(vault);
  const Statement select = prepare(database, "SELECT * FROM item ORDER BY revision");
  std::vector<SqlRow> rows;
  while (sqlite3_step(select.get()) == SQLITE_ROW) {
    SqlRow& row = rows.emplace_back();
    for (int i = 0; i < sqlite3_column_count(select.get()); ++i) {
      // A column's value lasts only until the next step, so each one is duplicated, and its handle
      // frees the copy.
      row.emplace_back(sqlite3_value_dup(sqlite3_column_value(select.get(), i)));
    }
  }
  return rows;
}

// The floor for a first pull: the same rows written by SQLite alone, with one commit for each
// page. The vault, the connection and the statement are ready before the clock starts.
double time_plain_writes(std::span<const SqlRow> rows) {
  // A new vault for each call, so that the rows meet no earlier copies of themselves.
  const TestVault empty;
  const Connection database = connect(empty);
  execute(database, "PRAGMA synchronous = FULL");
  // One placeholder for each column of `item`, in the order that `SELECT *` gave them. A column
  // added to the table needs another one here.
  const Statement insert =
      prepare(database, "INSERT INTO item VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  return bench::milliseconds([&] {
    for (size_t first = 0; first < rows.size(); first += kPageSize) {
      execute(database, "BEGIN");
      // `subspan` must not reach past the end, so the number of rows has to be a multiple of the
      // page size.
      for (const SqlRow& row : rows.subspan(first, kPageSize)) {
        int column = 0;
        // SQLite numbers its parameters from 1, hence the increment before the use.
        for (const auto& value : row) sqlite3_bind_value(insert.get(), ++column, value.get());
        require(sqlite3_step(insert.get()) == SQLITE_DONE, "insert a row");
        // A statement that has been stepped takes no new values until it is reset.
        sqlite3_reset(insert.get());
      }
      execute(database, "COMMIT");
    }
  });
}

SyncReport sync(const TestDevice& device) {
  SyncReport report;
  must(sync_account(*device.core, report));
  return report;
}

/// Fills the vault and publishes its manifest without pushing item by item. Gives the pages.
std::vector<std::string> fill_vault(StandInServer& server, TestDevice& device) {
  sync(device);
  for (size_t i = 0; i < kItems; ++i) {
    must(device.core->save_item({.title = fmt::format("Login {}", i),
                                 .urls = {fmt::format("https://site{}.example.com/login", i)},
                                 .username = fmt::format("user{}@example.com", i),
                                 .password = SecretText(new_request_id())}));
  }
  device.confirm_pending();

  const Uuid vault_id = device.vault_id();
  Store& store = device.core->store();
  // No item was pushed to raise the server's revision, so it is set by hand to the number that
  // every page names as well.
  server.control("set",
                 {{"path", {"vaults", to_string(vault_id), "head_revision"}}, {"value", kItems}});
  const UnlockedView vault = must(device.core->unlocked());
  must(publish_manifest({*device.client(), store, *vault.keyset, vault.device_id, device.clock},
                        vault_id));

  const std::vector<ItemRecord> records = must(vault_items(store, vault_id));
  std::vector<std::string> pages;
  for (auto first = records.begin(); first != records.end(); first += kPageSize) {
    const auto last = first + kPageSize;
    // The last field tells whether more pages follow: true for the first 19 pages, false for the
    // twentieth.
    pages.push_back(json::write(Changes{kItems, {first, last}, last != records.end()}));
  }
  return pages;
}

void run() {
  StandInServer server(json::Value{{"checkManifests", false}});
  TestDevice first(server);
  first.register_new_account();
  const std::vector<std::string> pages = fill_vault(server, first);
  const std::vector<SqlRow> rows = stored_rows(first);

  std::vector<double> pulls;
  std::vector<double> writes;
  // Pull and plain writes take turns as in `bench::compare`, but by hand, since every round first
  // needs a new device and the pages set up outside the timing.
  for (int round = 0; round < kRounds; ++round) {
    // A device can pull for the first time only once.
    TestDevice fresh(server);
    fresh.join(first);
    for (const std::string& page : pages) server.answer("GET /v1/vaults/*/changes", 200, page);
    // The count is checked so that a pull that ends early cannot pass for a fast one.
    pulls.push_back(
        bench::milliseconds([&] { require(sync(fresh).pulled == kItems, "pull every item"); }));
    writes.push_back(time_plain_writes(rows));
  }
  bench::report("first pull of 10,000 items", bench::median(pulls), bench::median(writes), 5);
  // Here the floor is one listing of the same items on the same device.
  bench::compare(
      "sync with nothing to do, 10,000 items", 3, kRounds, [&] { sync(first); },
      [&] { must(first.core->list_items()); });
}

}  // namespace
}  // namespace tindrell::test

int main() {
  tindrell::test::run();
}
