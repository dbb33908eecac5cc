/*
 * Keeps vaults, items, item history and small keyed values in one SQLite connection behind a lock.
 * An operation locks the connection, runs its SQL with values from the row converters, and decodes
 * the results with the matching reader. Column lists are shared between reading and writing, so
 * both follow the one order that the converters expect. Operations that need several statements
 * run them inside a transaction.
 */
#include "qx-ffi/store/sqlite_store.h"

#include "platform/files.h"
#include "qx-base/text.h"
#include "qx-ffi/store/rows.h"
#include "qx-ffi/store/schema.h"

namespace tindrell {
namespace {

// The order must match `vault_row_to_sql` and `vault_row_from_sql`, which go by position.
const std::string kVaultColumns =
    "vault_id, sealed_key, meta, cursor, manifest_version, manifest_hash, integrity_alarm";
// These seven columns come first in `kItemColumns` too, so `item_record_from_sql` can read the
// start of a full item row as well as a row of `item_scan`.
const std::string kRecordColumns =
    "item_id, revision, deleted, wrapped_item_key, payload, updated_by, updated_at";
// Built from the string above at start-up. Initialization within a file runs from top to bottom,
// so these constants must stay below the ones they use.
const std::string kItemColumns = kRecordColumns +
                                 ", state, base_revision, base_deleted, base_wrapped_item_key, "
                                 "base_payload, base_updated_by, base_updated_at";
const std::string kSelectVaults = "SELECT " + kVaultColumns + " FROM vault ";
const std::string kSelectItems = "SELECT " + kItemColumns + " FROM item WHERE vault_id = ? ";

template <class T>
using Decode = StoreResult<T> (*)(sql::Row&);

// Returning true asks for the next row. A row that fails to decode ends the query with its error,
// and the rows collected so far are dropped.
template <class T>
StoreResult<std::vector<T>> all_rows(sql::Database& database, Decode<T> decode,
                                     std::string_view query, const sql::Values& values) {
  std::vector<T> rows;
  TRY(database.query(query, values, [&](sql::Row row) -> StoreResult<bool> {
    rows.push_back(TRY(decode(row)));
    return true;
  }));
  return rows;
}

// Reads every match and keeps the first, which costs nothing extra here because the callers look
// up by primary key. No match is an empty optional, not an error.
template <class T>
StoreResult<std::optional<T>> one_row(sql::Database& database, Decode<T> decode,
                                      std::string_view query, const sql::Values& values) {
  std::vector<T> rows = TRY(all_rows(database, decode, query, values));
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

StoreResult<SecretBytes> meta_value_from_sql(sql::Row& row) {
  // The view belongs to the row, so the bytes are copied into a buffer that can outlive it.
  const ByteView value = TRY(row.blob());
  return concat<SecretBytes>({value});
}

}  // namespace

StoreResult<std::shared_ptr<SqliteStore>> SqliteStore::open(const std::filesystem::path& path) {
  // SQLite takes a path as UTF-8 that ends at the first NUL, so a path with a NUL inside would
  // name a different file.
  if (!is_valid_utf8(path.string()) || path.string().contains('\0')) {
    return fail(StoreError(StoreError::Io, "the path is not valid text"));
  }
  // Anchored, or SQLite would take a folder whose name begins with "file:" for a URI.
  const std::filesystem::path file = std::filesystem::path(".") / path;
  // SQLite gives its side files the permissions of the database.
  if (const auto created = platform::create_private_file(file); !created) {
    return fail(
        StoreError(StoreError::Io, "unable to open database file: " + to_string(created.error())));
  }
  sql::Database database = TRY(sql::Database::open(file));
  TRY(sql::prepare_schema(database));
  // The constructor is private, out of reach of `std::make_shared`.
  return std::shared_ptr<SqliteStore>(new SqliteStore(std::move(database)));
}

StoreResult<std::optional<SecretBytes>> SqliteStore::meta_get(std::string_view key) {
  // The temporary lock lives until the end of the full expression, so it covers the query and the
  // decoding of its rows. The other one-line operations rely on this too.
  return one_row(*database_.lock(), meta_value_from_sql, "SELECT value FROM meta WHERE key = ?",
                 {key});
}

StoreResult<void> SqliteStore::meta_put(std::string_view key, ByteView value) {
  return database_.lock()->execute("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)",
                                   {key, value});
}

StoreResult<void> SqliteStore::meta_delete(std::string_view key) {
  return database_.lock()->execute("DELETE FROM meta WHERE key = ?", {key});
}

StoreResult<void> SqliteStore::vault_put(const VaultRow& row) {
  return database_.lock()->execute(
      "INSERT OR REPLACE INTO vault (" + kVaultColumns + ") VALUES (?,?,?,?,?,?,?)",
      sql::vault_row_to_sql(row));
}

StoreResult<std::optional<VaultRow>> SqliteStore::vault_get(const Uuid& vault_id) {
  return one_row(*database_.lock(), sql::vault_row_from_sql, kSelectVaults + "WHERE vault_id = ?",
                 {vault_id.bytes});
}

StoreResult<std::vector<VaultRow>> SqliteStore::vault_list() {
  // SQLite gives a replaced row a new rowid, so a vault that is put again moves to the end of this
  // list.
  return all_rows(*database_.lock(), sql::vault_row_from_sql, kSelectVaults + "ORDER BY rowid", {});
}

StoreResult<void> SqliteStore::item_put(const Uuid& vault_id, const ItemRow& row) {
  // The whole row is replaced, base copy included: putting a row without a base erases the stored
  // one. The vault id is not in `kItemColumns` and is added in front, which gives 15 columns.
  return database_.lock()->execute("INSERT OR REPLACE INTO item (vault_id, " + kItemColumns +
                                       ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                                   sql::item_row_to_sql(vault_id, row));
}

StoreResult<std::optional<ItemRow>> SqliteStore::item_get(const Uuid& vault_id,
                                                          const Uuid& item_id) {
  return one_row(*database_.lock(), sql::item_row_from_sql, kSelectItems + "AND item_id = ?",
                 {vault_id.bytes, item_id.bytes});
}

StoreResult<std::vector<ItemRow>> SqliteStore::item_list(const Uuid& vault_id) {
  return all_rows(*database_.lock(), sql::item_row_from_sql, kSelectItems + "ORDER BY item_id",
                  {vault_id.bytes});
}

StoreResult<std::vector<ItemRow>> SqliteStore::items_pending(const Uuid& vault_id) {
  return all_rows(*database_.lock(), sql::item_row_from_sql,
                  kSelectItems + "AND state = 'pending' ORDER BY item_id", {vault_id.bytes});
}

StoreResult<void> SqliteStore::item_scan(const Uuid& vault_id,
                                         const std::function<bool(const ItemRecord&)>& visit) {
  // One record serves every row: it holds only sealed bytes, and its buffers are reused.
  ItemRecord record;
  // The lock is held while `visit` runs, so other threads wait for the scan. The record passed to
  // `visit` is overwritten by the next row and must be copied if it is needed later. Returning
  // false ends the scan.
  return database_.lock()->query(
      "SELECT " + kRecordColumns + " FROM item WHERE vault_id = ? ORDER BY item_id",
      {vault_id.bytes}, [&](sql::Row row) -> StoreResult<bool> {
        TRY(item_record_from_sql(row, record));
        return visit(record);
      });
}

StoreResult<void> SqliteStore::item_delete(const Uuid& vault_id, const Uuid& item_id) {
  return database_.lock()->execute("DELETE FROM item WHERE vault_id = ? AND item_id = ?",
                                   {vault_id.bytes, item_id.bytes});
}

StoreResult<void> SqliteStore::history_add(const Uuid& vault_id, const Uuid& item_id,
                                           const HistoryEntry& entry) {
  // The insert and the trimming belong together. For an item without history the subquery yields
  // NULL, and `IS NOT` then counts the payload as different, where `<>` would yield NULL and
  // insert nothing. Only payloads are compared, so a new revision with the same payload adds no
  // entry.
  return transaction([&]() -> StoreResult<void> {
    const auto database = database_.lock();
    // A version that is the newest entry already would only push an older one out.
    TRY(database->execute(
        "INSERT INTO history (vault_id, item_id, revision, wrapped_item_key, payload, saved_at) "
        "SELECT ?1, ?2, ?3, ?4, ?5, ?6 WHERE ?5 IS NOT (SELECT payload FROM history "
        "WHERE vault_id = ?1 AND item_id = ?2 ORDER BY seq DESC LIMIT 1)",
        sql::history_row_to_sql(vault_id, item_id, entry)));
    // Keeps the entries with the highest `seq`. If the limit were 3 and an item had 4, 7, 9 and
    // 12, the entry 4 would go. Gaps are normal, since all items share one sequence.
    return database->execute(
        "DELETE FROM history WHERE vault_id = ?1 AND item_id = ?2 AND seq NOT IN "
        "(SELECT seq FROM history WHERE vault_id = ?1 AND item_id = ?2 ORDER BY seq DESC LIMIT ?3)",
        {vault_id.bytes, item_id.bytes, int64_t{kHistoryLimit}});
  });
}

StoreResult<std::vector<HistoryEntry>> SqliteStore::history_list(const Uuid& vault_id,
                                                                 const Uuid& item_id) {
  return all_rows(*database_.lock(), sql::history_row_from_sql,
                  "SELECT revision, wrapped_item_key, payload, saved_at FROM history "
                  "WHERE vault_id = ? AND item_id = ? ORDER BY seq DESC",
                  {vault_id.bytes, item_id.bytes});
}

StoreResult<void> SqliteStore::wipe() {
  // One transaction, so that a failed statement does not leave some tables emptied and others
  // full. Tables and schema version remain, and the store can be used again at once.
  return transaction([&]() -> StoreResult<void> {
    for (const char* statement :
         {"DELETE FROM history", "DELETE FROM item", "DELETE FROM vault", "DELETE FROM meta"}) {
      TRY(database_.lock()->execute(statement));
    }
    return {};
  });
}

StoreResult<void> SqliteStore::run_transaction(const std::function<bool()>& body) {
  // The lock is held for the whole body, which keeps other threads' statements out of the
  // transaction.
  return database_.lock()->transaction(body);
}

}  // namespace tindrell
