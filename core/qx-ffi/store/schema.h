#pragma once

#include "qx-ffi/store/database.h"

namespace tindrell::sql {

/// Sets the connection up and adds whatever table is missing. Refuses a newer program's file.
StoreResult<void> prepare_schema(Database& database);

}  // namespace tindrell::sql
