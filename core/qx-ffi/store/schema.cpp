/*
 * Prepares an opened database: applies the connection settings, compares the file's schema version
 * with the one known here, creates missing tables and stamps the version. It runs on each open, so
 * the statements must be harmless when repeated.
 */
#include "qx-ffi/store/schema.h"

#include <fmt/core.h>

namespace tindrell::sql {
namespace {

constexpr int64_t kSchemaVersion = 1;

// SQLite does not keep `synchronous` and `secure_delete` in the file, so they have to be set again
// for each connection. `secure_delete` overwrites deleted content with zeros.
constexpr std::array kSettings{
    "PRAGMA journal_mode = WAL",
    "PRAGMA synchronous = FULL",
    "PRAGMA secure_delete = ON",
};

constexpr std::array kSchema{
    R"(CREATE TABLE IF NOT EXISTS meta (
         key TEXT PRIMARY KEY,
         value BLOB NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS vault (
         vault_id BLOB PRIMARY KEY,
         sealed_key TEXT NOT NULL,
         meta TEXT,
         cursor INTEGER NOT NULL DEFAULT 0,
         manifest_version INTEGER NOT NULL DEFAULT 0,
         manifest_hash BLOB,
         integrity_alarm INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE IF NOT EXISTS item (
         vault_id BLOB NOT NULL,
         item_id BLOB NOT NULL,
         revision INTEGER NOT NULL,
         deleted INTEGER NOT NULL,
         wrapped_item_key TEXT,
         payload TEXT,
         updated_by BLOB NOT NULL,
         updated_at TEXT NOT NULL,
         state TEXT NOT NULL CHECK(state IN ('clean','pending')),
         base_revision INTEGER NOT NULL DEFAULT 0,
         base_deleted INTEGER,
         base_wrapped_item_key TEXT,
         base_payload TEXT,
         base_updated_by BLOB,
         base_updated_at TEXT,
         PRIMARY KEY (vault_id, item_id)))",
    R"(CREATE TABLE IF NOT EXISTS history (
         seq INTEGER PRIMARY KEY AUTOINCREMENT,
         vault_id BLOB NOT NULL,
         item_id BLOB NOT NULL,
         revision INTEGER NOT NULL,
         wrapped_item_key TEXT NOT NULL,
         payload TEXT NOT NULL,
         saved_at INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS history_by_item ON history (vault_id, item_id, seq)",
};

// SQLite reports 0 for a file that was never stamped. Returning false from the callback ends the
// query after its single row.
StoreResult<int64_t> stored_version(Database& database) {
  int64_t version = 0;
  TRY(database.query("PRAGMA user_version", {}, [&](Row row) -> StoreResult<bool> {
    version = TRY(row.integer());
    return false;
  }));
  return version;
}

}  // namespace

StoreResult<void> prepare_schema(Database& database) {
  for (const char* setting : kSettings) TRY(database.execute(setting));
  const int64_t version = TRY(stored_version(database));
  // Checked before the CREATE statements, so that no table is added to a newer file.
  if (version > kSchemaVersion) {
    return fail(StoreError(StoreError::Io,
                           fmt::format("database schema {} is newer than this app", version)));
  }
  for (const char* statement : kSchema) TRY(database.execute(statement));
  if (version == kSchemaVersion) return {};
  return database.execute(fmt::format("PRAGMA user_version = {}", kSchemaVersion));
}

}  // namespace tindrell::sql
