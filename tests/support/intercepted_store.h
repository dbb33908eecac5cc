/*
 * Forwards the store's operations to another store and adds one hook, which runs just before a
 * transaction opens. A test sets the hook and starts an operation; the operation's early reads
 * pass through, the hook changes rows, and the transaction then meets the changed rows. Reads and
 * writes outside a transaction do not set the hook off.
 */
#pragma once

#include "qx-sync/store.h"

namespace tindrell::test {

/// A store that lets a test play another writer at the worst moment: after everything that an
/// operation reads outside its transaction, and before the transaction itself.
class InterceptedStore final : public Store {
 public:
  // Shares ownership, so a test can keep its own pointer to the inner store and write through that
  // in the hook.
  explicit InterceptedStore(std::shared_ptr<Store> store) : store_(std::move(store)) {}

  /// Runs once.
  std::function<void()> before_next_transaction;

  StoreResult<std::optional<SecretBytes>> meta_get(std::string_view key) override {
    return store_->meta_get(key);
  }
  StoreResult<void> meta_put(std::string_view key, ByteView value) override {
    return store_->meta_put(key, value);
  }
  StoreResult<void> meta_delete(std::string_view key) override { return store_->meta_delete(key); }
  StoreResult<void> vault_put(const VaultRow& row) override { return store_->vault_put(row); }
  StoreResult<std::optional<VaultRow>> vault_get(const Uuid& vault) override {
    return store_->vault_get(vault);
  }
  StoreResult<std::vector<VaultRow>> vault_list() override { return store_->vault_list(); }
  StoreResult<void> item_put(const Uuid& vault, const ItemRow& row) override {
    return store_->item_put(vault, row);
  }
  StoreResult<std::optional<ItemRow>> item_get(const Uuid& vault, const Uuid& item) override {
    return store_->item_get(vault, item);
  }
  StoreResult<std::vector<ItemRow>> item_list(const Uuid& vault) override {
    return store_->item_list(vault);
  }
  StoreResult<std::vector<ItemRow>> items_pending(const Uuid& vault) override {
    return store_->items_pending(vault);
  }
  StoreResult<void> item_scan(const Uuid& vault,
                              const std::function<bool(const ItemRecord&)>& visit) override {
    return store_->item_scan(vault, visit);
  }
  StoreResult<void> item_delete(const Uuid& vault, const Uuid& item) override {
    return store_->item_delete(vault, item);
  }
  StoreResult<void> history_add(const Uuid& vault, const Uuid& item,
                                const HistoryEntry& entry) override {
    return store_->history_add(vault, item, entry);
  }
  StoreResult<std::vector<HistoryEntry>> history_list(const Uuid& vault,
                                                      const Uuid& item) override {
    return store_->history_list(vault, item);
  }
  StoreResult<void> wipe() override { return store_->wipe(); }

 private:
  // Translates between two ways to roll back: here `body` returns false, while the inner store's
  // transaction takes a failed result.
  StoreResult<void> run_transaction(const std::function<bool()>& body) override {
    // Emptied before it is called, so a hook that itself opens a transaction here does not run
    // again, and it may set a new hook for the next one. It runs outside the transaction, so what
    // it writes is not undone by a rollback.
    if (before_next_transaction) std::exchange(before_next_transaction, nullptr)();
    bool rolled_back = false;
    const StoreResult<void> outcome = store_->transaction([&]() -> StoreResult<void> {
      rolled_back = !body();
      // The error merely makes the inner store roll back, and it is dropped below.
      if (rolled_back) return fail(StoreError::Io);
      return {};
    });
    // A rollback that `body` asked for is no failure of the store. If `body` returns false, the
    // result is success despite the Io error; if it returns true and the commit fails, rolled_back
    // is false and the store's error is passed on.
    return rolled_back ? StoreResult<void>() : outcome;
  }

  std::shared_ptr<Store> store_;
};

}  // namespace tindrell::test
