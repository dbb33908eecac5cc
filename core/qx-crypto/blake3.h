#pragma once

#include "qx-base/bytes.h"

namespace tindrell {

using Blake3Hash = ByteArray<32>;

/// Unkeyed BLAKE3. For public data: its working state is not wiped.
Blake3Hash blake3(ByteView input);

}  // namespace tindrell
