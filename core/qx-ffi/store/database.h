#pragma once

#include <filesystem>
#include <map>
#include <variant>

#include "qx-sync/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tindrell::sql {

/// NULL, INTEGER, BLOB or TEXT. Bytes are borrowed; a text is borrowed or owned.
using Value = std::variant<std::monostate, int64_t, ByteView, std::string_view, std::string>;
using Values = std::vector<Value>;

/// The row that a query stands on. Reads its columns from left to right, each only as the storage
/// class in which it was written. Views last until the query moves on.
class Row {
 public:
  explicit Row(sqlite3_stmt* statement) : statement_(statement) {}

  /// True, having passed over the next column, when that is NULL.
  bool take_null();
  StoreResult<int64_t> integer();
  StoreResult<ByteView> blob();
  StoreResult<std::string_view> text();

 private:
  StoreResult<int> next_column(int type);

  sqlite3_stmt* statement_;
  int column_ = 0;
};

/// One SQLite connection, for one thread at a time. Every `sql` is a constant: values are only
/// ever bound, and each text is prepared once.
class Database {
 public:
  static StoreResult<Database> open(const std::filesystem::path& path);

  /// Calls `visit` for each row of the answer until it returns false.
  StoreResult<void> query(std::string_view sql, const Values& values,
                          const std::function<StoreResult<bool>(Row)>& visit);
  StoreResult<void> execute(std::string_view sql, const Values& values = {});

  /// Commits when `body` returns true, and rolls back otherwise. May be nested.
  StoreResult<void> transaction(const std::function<bool()>& body);

 private:
  struct Close {
    void operator()(sqlite3* connection) const;
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, Close>;

  explicit Database(sqlite3* connection) : connection_(connection) {}

  StoreError last_error() const;
  void leave_transaction(bool kept);
  StoreResult<Statement> take_statement(std::string_view sql);
  StoreResult<void> run(sqlite3_stmt* statement, const Values& values,
                        const std::function<StoreResult<bool>(Row)>& visit);

  std::unique_ptr<sqlite3, Close> connection_;
  std::map<std::string, Statement, std::less<>> idle_statements_;
  int transaction_depth_ = 0;
};

}  // namespace tindrell::sql
