/*
 * Turns vault, item and history records into lists of SQL values, and result rows back into
 * records. Columns have no names here: the writers must list values in the order of the INSERT
 * statements, and the readers must consume columns in the order of the SELECT lists. A reader
 * takes one column at a time from the Row, and the first that fails ends the whole record with an
 * error.
 */
#include "qx-ffi/store/rows.h"

#include <fmt/core.h>

namespace tindrell::sql {
namespace {

// Two ids, six values of the current copy, the state and six values of the base copy: 2 + 6 + 1 +
// 6 = 15.
constexpr size_t kItemColumns = 15;
constexpr std::string_view kClean = "clean";
constexpr std::string_view kPending = "pending";

auto corrupt(std::string text) {
  return fail(StoreError(StoreError::Io, std::move(text)));
}

// SQLite integers are signed 64-bit, so a value above INT64_MAX is stored as a negative number;
// the cast in `read_number` turns it back.
Value number(uint64_t value) {
  return static_cast<int64_t>(value);
}

Value flag(bool value) {
  return int64_t{value ? 1 : 0};
}

Value sealed(const std::optional<Envelope>& envelope) {
  return envelope ? Value(envelope_to_json(*envelope)) : Value();
}

/// The columns that the current copy and the base copy have in common.
void append_version(Values& values, const ItemRecord& record) {
  values.insert(values.end(), {number(record.revision), flag(record.deleted),
                               sealed(record.wrapped_item_key), sealed(record.payload),
                               record.updated_by.bytes, std::string_view(record.updated_at)});
}

StoreResult<Uuid> read_uuid(Row& row) {
  const ByteView blob = TRY(row.blob());
  const auto bytes = to_fixed<ByteArray<16>>(blob);
  if (!bytes) {
    return corrupt(fmt::format("invalid length: expected 16 bytes, found {}", blob.size()));
  }
  return Uuid{*bytes};
}

StoreResult<uint64_t> read_number(Row& row) {
  return static_cast<uint64_t>(TRY(row.integer()));
}

StoreResult<bool> read_flag(Row& row) {
  return TRY(row.integer()) != 0;
}

/// Keeps the buffers that `envelope` has.
StoreResult<void> read_envelope(Row& row, Envelope& envelope) {
  const json::Parsed<void> read = envelope_from_json(TRY(row.text()), envelope);
  if (!read) return corrupt("corrupt envelope: " + to_string(read.error()));
  return {};
}

// NULL has to clear the envelope, because a scan reuses its record and would otherwise show the
// previous row's value.
StoreResult<void> read_envelope(Row& row, std::optional<Envelope>& envelope) {
  if (row.take_null()) {
    envelope.reset();
    return {};
  }
  return read_envelope(row, envelope ? *envelope : envelope.emplace());
}

StoreResult<void> read_envelopes(Row& row, ItemRecord& record) {
  TRY(read_envelope(row, record.wrapped_item_key));
  return read_envelope(row, record.payload);
}

// A revision of 0 marks a row without a base copy. The five columns after it are then left unread,
// which works because they come last in the SELECT list.
StoreResult<std::optional<ItemRecord>> read_base(Row& row, const Uuid& item_id) {
  const int64_t revision = TRY(row.integer());
  if (revision <= 0) return std::nullopt;
  ItemRecord base{.item_id = item_id, .revision = static_cast<uint64_t>(revision)};
  if (!row.take_null()) base.deleted = TRY(read_flag(row));
  TRY(read_envelopes(row, base));
  if (!row.take_null()) base.updated_by = TRY(read_uuid(row));
  if (!row.take_null()) base.updated_at = TRY(row.text());
  return base;
}

}  // namespace

Values item_row_to_sql(const Uuid& vault_id, const ItemRow& row) {
  Values values{vault_id.bytes, row.record.item_id.bytes};
  append_version(values, row.record);
  values.emplace_back(row.state == ItemState::Pending ? kPending : kClean);
  if (row.base) {
    append_version(values, *row.base);
  } else {
    // `base_revision` is NOT NULL, so a missing base is written as 0. That makes ten values, and
    // the resize adds five empty ones for the remaining base columns.
    values.push_back(number(0));
    values.resize(kItemColumns);
  }
  return values;
}

Values vault_row_to_sql(const VaultRow& row) {
  return {row.vault_id.bytes,
          envelope_to_json(row.sealed_key),
          sealed(row.meta),
          number(row.cursor),
          number(row.manifest_version),
          row.manifest_hash ? Value(*row.manifest_hash) : Value(),
          flag(row.integrity_alarm)};
}

// `history_add` binds these by number, ?1 to ?6, so a change of order here changes what its SQL
// compares.
Values history_row_to_sql(const Uuid& vault_id, const Uuid& item_id, const HistoryEntry& entry) {
  return {vault_id.bytes,
          item_id.bytes,
          number(entry.revision),
          envelope_to_json(entry.wrapped_item_key),
          envelope_to_json(entry.payload),
          entry.saved_at};
}

StoreResult<void> item_record_from_sql(Row& row, ItemRecord& record) {
  record.item_id = TRY(read_uuid(row));
  record.revision = TRY(read_number(row));
  record.deleted = TRY(read_flag(row));
  TRY(read_envelopes(row, record));
  record.updated_by = TRY(read_uuid(row));
  record.updated_at = TRY(row.text());
  return {};
}

StoreResult<ItemRow> item_row_from_sql(Row& row) {
  ItemRow item;
  TRY(item_record_from_sql(row, item.record));
  // Text other than "pending" would read as clean, but the table's CHECK admits just the two
  // words.
  item.state = TRY(row.text()) == kPending ? ItemState::Pending : ItemState::Clean;
  // The table stores the item id once, so the base copy gets it from the record read above.
  item.base = TRY(read_base(row, item.record.item_id));
  return item;
}

StoreResult<VaultRow> vault_row_from_sql(Row& row) {
  VaultRow vault;
  vault.vault_id = TRY(read_uuid(row));
  TRY(read_envelope(row, vault.sealed_key));
  TRY(read_envelope(row, vault.meta));
  vault.cursor = TRY(read_number(row));
  vault.manifest_version = TRY(read_number(row));
  if (!row.take_null()) {
    // A NULL hash is valid, but a blob that is not 32 bytes long fails the row.
    vault.manifest_hash = to_fixed<ByteArray<32>>(TRY(row.blob()));
    if (!vault.manifest_hash) return corrupt("bad manifest hash");
  }
  vault.integrity_alarm = TRY(read_flag(row));
  return vault;
}

StoreResult<HistoryEntry> history_row_from_sql(Row& row) {
  HistoryEntry entry;
  entry.revision = TRY(read_number(row));
  TRY(read_envelope(row, entry.wrapped_item_key));
  TRY(read_envelope(row, entry.payload));
  entry.saved_at = TRY(row.integer());
  return entry;
}

}  // namespace tindrell::sql
