/*
 * Declares the SQLite implementation of the store interface, which shares one locked connection
 * among all its operations.
 */
#pragma once

#include "qx-base/guarded.h"
#include "qx-ffi/store/database.h"

namespace tindrell {

// Instances come from `open`, which prepares the schema before it constructs the store, so an
// operation never meets a missing table.
class SqliteStore final : public Store {
 public:
  /// Creates the file when it is missing, for the user alone.
  static StoreResult<std::shared_ptr<SqliteStore>> open(const std::filesystem::path& path);

  // A missing key gives an empty optional; an error means that the database or the reading failed.
  StoreResult<std::optional<SecretBytes>> meta_get(std::string_view key) override;
  StoreResult<void> meta_put(std::string_view key, ByteView value) override;
  StoreResult<void> meta_delete(std::string_view key) override;
  StoreResult<void> vault_put(const VaultRow& row) override;
  StoreResult<std::optional<VaultRow>> vault_get(const Uuid& vault_id) override;
  StoreResult<std::vector<VaultRow>> vault_list() override;
  StoreResult<void> item_put(const Uuid& vault_id, const ItemRow& row) override;
  StoreResult<std::optional<ItemRow>> item_get(const Uuid& vault_id, const Uuid& item_id) override;
  StoreResult<std::vector<ItemRow>> item_list(const Uuid& vault_id) override;
  StoreResult<std::vector<ItemRow>> items_pending(const Uuid& vault_id) override;
  // `visit` gets a record that is valid during the call only, and stops the scan by returning
  // false.
  StoreResult<void> item_scan(const Uuid& vault_id,
                              const std::function<bool(const ItemRecord&)>& visit) override;
  StoreResult<void> item_delete(const Uuid& vault_id, const Uuid& item_id) override;
  // Adds nothing when the newest entry has the same payload, then trims the item's history to the
  // limit.
  StoreResult<void> history_add(const Uuid& vault_id, const Uuid& item_id,
                                const HistoryEntry& entry) override;
  StoreResult<std::vector<HistoryEntry>> history_list(const Uuid& vault_id,
                                                      const Uuid& item_id) override;
  StoreResult<void> wipe() override;

 protected:
  StoreResult<void> run_transaction(const std::function<bool()>& body) override;

 private:
  // Takes over a database whose schema is already prepared.
  explicit SqliteStore(sql::Database database) : database_(std::move(database)) {}

  /// Recursive, because a transaction holds it around the operations inside.
  Guarded<sql::Database, std::recursive_mutex> database_;
};

}  // namespace tindrell
