#pragma once

#include "desktop/src/qr/picture.h"
#include "platform/isolation.h"

namespace tindrell::desktop {

/// A crafted file can make the picture libraries abort, spin or print, so they run in a process of
/// their own. Call this before the program has a secret or a second thread.
std::unique_ptr<platform::IsolatedWork> start_file_reader();

/// The texts of the QR codes in a PNG, JPEG or PDF file, page by page. There may be none. A file
/// that brings the reader down is reported like any other damaged one.
Result<std::vector<SecretText>, FileError> read_setup_file(platform::IsolatedWork& reader,
                                                           ByteView file,
                                                           std::stop_token stop = {});

}  // namespace tindrell::desktop
