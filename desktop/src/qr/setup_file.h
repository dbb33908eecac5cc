#pragma once

#include <stop_token>

#include "desktop/src/qr/picture.h"

namespace tindrell::desktop {

/// The texts of the QR codes in a PNG, JPEG or PDF file, page by page. There may be none.
///
/// A crafted file can make the libraries underneath abort, spin or print, so they run in a process
/// of their own. Such a file is reported like any other damaged one.
Result<std::vector<SecretText>, FileError> read_setup_file(ByteView file,
                                                           std::stop_token stop = {});

}  // namespace tindrell::desktop
