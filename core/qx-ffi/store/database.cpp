/*
 * Wraps one SQLite connection with bound values, typed column reads, cached statements and nested
 * transactions. A query takes a prepared statement from the cache, binds and steps it, hands each
 * row to the visitor and puts the statement back. The transaction depth is shared state: query
 * uses it to notice that SQLite has ended a transaction by itself, and leave_transaction uses it
 * to choose between a savepoint and the whole transaction.
 */
#include "qx-ffi/store/database.h"

#include <fmt/core.h>
#include <sqlite3.h>

namespace tindrell::sql {
namespace {

// How long SQLite keeps retrying a lock held by another connection before it reports busy: five
// seconds.
constexpr int kBusyTimeoutMs = 5000;

/// A null pointer would bind NULL, so empty values point at an empty text.
struct Binder {
  // SQLITE_STATIC means that SQLite keeps the pointers without copying. The values must therefore
  // outlive the stepping, and query clears the bindings before it returns.
  sqlite3_stmt* statement;
  int index;

  int operator()(std::monostate /*null*/) const { return sqlite3_bind_null(statement, index); }
  int operator()(int64_t number) const { return sqlite3_bind_int64(statement, index, number); }
  int operator()(ByteView bytes) const {
    return sqlite3_bind_blob64(statement, index, bytes.empty() ? "" : text_of(bytes).data(),
                               bytes.size(), SQLITE_STATIC);
  }
  int operator()(std::string_view text) const {
    return sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(),
                               SQLITE_STATIC, SQLITE_UTF8);
  }
};

}  // namespace

bool Row::take_null() {
  if (sqlite3_column_type(statement_, column_) != SQLITE_NULL) return false;
  ++column_;
  return true;
}

// Checks the stored type first, because SQLite's column readers would otherwise convert silently,
// such as a text to 0. Returns the index to read and moves on: at column 2 it returns 2 and leaves
// 3. After a mismatch the position is unchanged.
StoreResult<int> Row::next_column(int type) {
  if (sqlite3_column_type(statement_, column_) != type) {
    return fail(StoreError(StoreError::Io, fmt::format("invalid type in column {}",
                                                       sqlite3_column_name(statement_, column_))));
  }
  return column_++;
}

StoreResult<int64_t> Row::integer() {
  return sqlite3_column_int64(statement_, TRY(next_column(SQLITE_INTEGER)));
}

StoreResult<ByteView> Row::blob() {
  const int column = TRY(next_column(SQLITE_BLOB));
  // The pointer is fetched before the size, the order SQLite advises, since fetching may convert
  // the value. An empty blob gives a null pointer with size 0.
  const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
  return ByteView(bytes, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

StoreResult<std::string_view> Row::text() {
  const int column = TRY(next_column(SQLITE_TEXT));
  const uint8_t* bytes = sqlite3_column_text(statement_, column);
  return text_of({bytes, static_cast<size_t>(sqlite3_column_bytes(statement_, column))});
}

void Database::Close::operator()(sqlite3* connection) const {
  sqlite3_close_v2(connection);
}

void Database::Close::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

StoreResult<Database> Database::open(const std::filesystem::path& path) {
  constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  sqlite3* connection = nullptr;
  const int status = sqlite3_open_v2(path.c_str(), &connection, kFlags, nullptr);
  // Takes ownership before the status is checked, because SQLite usually returns a handle even
  // when opening fails. That handle supplies the error message and still has to be closed.
  Database database(connection);
  if (status != SQLITE_OK) return fail(database.last_error());
  sqlite3_extended_result_codes(connection, 1);
  sqlite3_busy_timeout(connection, kBusyTimeoutMs);
  return database;
}

StoreError Database::last_error() const {
  return {StoreError::Io, sqlite3_errmsg(connection_.get())};
}

// A statement leaves the cache while it runs, so a query inside a query gets one of its own.
StoreResult<Database::Statement> Database::take_statement(std::string_view sql) {
  // An entry with a null statement means that its text is known but its statement is in use, or
  // was never prepared successfully. Either way a new one is prepared. The entry itself stays, and
  // query relies on finding it when it returns the statement.
  if (const auto idle = idle_statements_.find(sql); idle != idle_statements_.end()) {
    if (idle->second) return std::move(idle->second);
  } else {
    idle_statements_.emplace(sql, nullptr);
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection_.get(), sql.data(), static_cast<int>(sql.size()), &statement,
                         nullptr) != SQLITE_OK) {
    return fail(last_error());
  }
  return Statement(statement);
}

StoreResult<void> Database::run(sqlite3_stmt* statement, const Values& values,
                                const std::function<StoreResult<bool>(Row)>& visit) {
  for (int index = 1; const Value& value : values) {
    if (std::visit(Binder{statement, index++}, value) != SQLITE_OK) return fail(last_error());
  }
  while (true) {
    const int status = sqlite3_step(statement);
    if (status == SQLITE_DONE) return {};
    if (status != SQLITE_ROW) return fail(last_error());
    if (!TRY(visit(Row(statement)))) return {};
  }
}

StoreResult<void> Database::query(std::string_view sql, const Values& values,
                                  const std::function<StoreResult<bool>(Row)>& visit) {
  // After a disk fault SQLite may roll everything back by itself. What the transaction's body does
  // next would then be committed on its own.
  if (transaction_depth_ > 0 && sqlite3_get_autocommit(connection_.get()) != 0) {
    return fail(StoreError(StoreError::Io, "the transaction was rolled back"));
  }
  Statement statement = TRY(take_statement(sql));
  // The outcome is kept rather than returned at once, so that a failed or early-ended run is reset
  // too. Otherwise the statement could stay active and hold its locks.
  StoreResult<void> outcome = run(statement.get(), values, visit);
  sqlite3_reset(statement.get());
  sqlite3_clear_bindings(statement.get());
  // When the same text runs inside itself, the inner query returns its statement first; the outer
  // one then replaces it, which finalizes the inner one.
  idle_statements_.find(sql)->second = std::move(statement);
  return outcome;
}

StoreResult<void> Database::execute(std::string_view sql, const Values& values) {
  return query(sql, values, [](Row /*ignored*/) { return true; });
}

StoreResult<void> Database::transaction(const std::function<bool()>& body) {
  const bool outermost = transaction_depth_ == 0;
  // IMMEDIATE, so that another process cannot write between the body's read and its write.
  TRY(execute(outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT nested"));
  // Counted only once BEGIN or SAVEPOINT has succeeded, so a failure there leaves the depth as it
  // was.
  ++transaction_depth_;
  // Stays a success when the body returns false: the rollback was requested, so the caller must
  // carry the reason out of the body itself. A failed COMMIT or RELEASE leaves `kept` false and is
  // rolled back as well.
  StoreResult<void> outcome;
  bool kept = false;
  try {
    if (body()) {
      outcome = execute(outermost ? "COMMIT" : "RELEASE nested");
      kept = outcome.has_value();
    }
  } catch (...) {
    // Left open, the transaction would take in every later write and commit none of them.
    leave_transaction(false);
    throw;
  }
  leave_transaction(kept);
  return outcome;
}

void Database::leave_transaction(bool kept) {
  const bool outermost = --transaction_depth_ == 0;
  if (kept) return;
  // Bypasses query, which would refuse to run inside an outer transaction that SQLite has already
  // rolled back. ROLLBACK TO undoes the changes but keeps the savepoint, so RELEASE has to follow.
  // Leaving depth 2 brings the count to 1 and touches only the savepoint; leaving depth 1 rolls
  // back everything.
  const auto run_bare = [this](const char* sql) {
    return sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  // The whole rollback fails only when SQLite has rolled back already.
  if (outermost || !run_bare("ROLLBACK TO nested; RELEASE nested")) run_bare("ROLLBACK");
}

}  // namespace tindrell::sql
