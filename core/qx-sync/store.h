#pragma once

#include <functional>

#include "qx-sync/item_record.h"

namespace tindrell {

struct StoreError {
  enum Kind { Io, NotFound };

  StoreError(Kind kind, std::string text = {}) : kind(kind), text(std::move(text)) {}

  Kind kind;
  std::string text;  ///< What failed, for `Io`.
};

std::string to_string(const StoreError& error);

template <class T>
using StoreResult = Result<T, StoreError>;

enum class ItemState {
  Clean,    ///< Equal to the server's copy.
  Pending,  ///< Changed here and not pushed yet.
};

struct ItemRow {
  ItemRecord record;
  /// The copy that the server last confirmed: the common ancestor in a merge.
  std::optional<ItemRecord> base;
  ItemState state = ItemState::Pending;

  uint64_t base_revision() const { return base ? base->revision : 0; }
  bool operator==(const ItemRow&) const = default;
};

struct VaultRow {
  Uuid vault_id;
  Envelope sealed_key;
  std::optional<Envelope> meta;
  uint64_t cursor = 0;  ///< The revision up to which changes have been pulled.
  uint64_t manifest_version = 0;
  std::optional<ByteArray<32>> manifest_hash;
  bool integrity_alarm = false;

  bool operator==(const VaultRow&) const = default;
};

/// An earlier version of an item, still sealed as it was.
struct HistoryEntry {
  uint64_t revision = 0;
  Envelope wrapped_item_key;
  Envelope payload;
  int64_t saved_at = 0;
};

/// The vault database. Any thread may call it; each operation is atomic and, once it has returned
/// outside a transaction, durable. A row that does not decode fails the operation that read it.
class Store {
 public:
  static constexpr uint64_t kHistoryLimit = 10;
  /// The columns are signed. A base copy with a larger revision would read back as no base at all,
  /// and leave nothing to check the item's next version against.
  static constexpr uint64_t kMaxRevision = INT64_MAX;

  virtual ~Store() = default;

  virtual StoreResult<std::optional<SecretBytes>> meta_get(std::string_view key) = 0;
  virtual StoreResult<void> meta_put(std::string_view key, ByteView value) = 0;
  virtual StoreResult<void> meta_delete(std::string_view key) = 0;

  virtual StoreResult<void> vault_put(const VaultRow& row) = 0;
  virtual StoreResult<std::optional<VaultRow>> vault_get(const Uuid& vault_id) = 0;
  /// As `vault_get`, for a vault that must be there: a missing one is `NotFound`.
  StoreResult<VaultRow> existing_vault(const Uuid& vault_id);
  /// In the order of last writing.
  virtual StoreResult<std::vector<VaultRow>> vault_list() = 0;

  virtual StoreResult<void> item_put(const Uuid& vault_id, const ItemRow& row) = 0;
  virtual StoreResult<std::optional<ItemRow>> item_get(const Uuid& vault_id,
                                                       const Uuid& item_id) = 0;
  /// By item id, deleted and pending rows included.
  virtual StoreResult<std::vector<ItemRow>> item_list(const Uuid& vault_id) = 0;
  /// By item id.
  virtual StoreResult<std::vector<ItemRow>> items_pending(const Uuid& vault_id) = 0;
  /// Hands over each current record in turn, by item id, until `visit` returns false. Other
  /// threads wait meanwhile, as in a transaction.
  virtual StoreResult<void> item_scan(const Uuid& vault_id,
                                      const std::function<bool(const ItemRecord&)>& visit) = 0;
  /// Leaves the item's history.
  virtual StoreResult<void> item_delete(const Uuid& vault_id, const Uuid& item_id) = 0;

  /// Keeps the newest `kHistoryLimit` entries of the item. An entry whose payload is the newest
  /// entry's already is not added.
  virtual StoreResult<void> history_add(const Uuid& vault_id, const Uuid& item_id,
                                        const HistoryEntry& entry) = 0;
  /// Newest first.
  virtual StoreResult<std::vector<HistoryEntry>> history_list(const Uuid& vault_id,
                                                              const Uuid& item_id) = 0;

  virtual StoreResult<void> wipe() = 0;

  StoreResult<uint64_t> vault_cursor(const Uuid& vault_id);
  StoreResult<void> set_vault_cursor(const Uuid& vault_id, uint64_t cursor);

  /// Stores a copy that the server confirmed. A pending change of that item is lost.
  StoreResult<void> item_put_clean(const Uuid& vault_id, const ItemRecord& record);
  /// Stages a local change over the row's base, whose revision the record takes.
  StoreResult<void> item_put_pending(const Uuid& vault_id, ItemRecord record);

  /// Runs `body`, which returns a `Result`, with no other thread using the store, and keeps its
  /// writes only if it succeeds. Transactions nest. The core's state lock comes before the store's,
  /// so `body` must not take it.
  template <class Body>
  std::invoke_result_t<Body> transaction(Body body) {
    std::optional<std::invoke_result_t<Body>> outcome;
    TRY(run_transaction([&] { return outcome.emplace(body()).has_value(); }));
    return *std::move(outcome);
  }

 protected:
  /// Commits when `body` returns true, and rolls back otherwise.
  virtual StoreResult<void> run_transaction(const std::function<bool()>& body) = 0;
};

}  // namespace tindrell
