#pragma once

#include "qx-ffi/store/database.h"

// How the store's rows become columns and back, in the order of the tables.

namespace tindrell::sql {

/// The values borrow from their arguments.
Values item_row_to_sql(const Uuid& vault_id, const ItemRow& row);
Values vault_row_to_sql(const VaultRow& row);
Values history_row_to_sql(const Uuid& vault_id, const Uuid& item_id, const HistoryEntry& entry);

/// Reads into `record`, keeping its buffers, so that a scan allocates for its first row only.
StoreResult<void> item_record_from_sql(Row& row, ItemRecord& record);
StoreResult<ItemRow> item_row_from_sql(Row& row);
StoreResult<VaultRow> vault_row_from_sql(Row& row);
StoreResult<HistoryEntry> history_row_from_sql(Row& row);

}  // namespace tindrell::sql
