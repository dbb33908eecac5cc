#pragma once

#include <filesystem>

#include "platform/io_error.h"
#include "qx-base/secret.h"

// Whatever is created here is for the user alone from the moment it exists.

namespace tindrell::platform {

/// The whole file; none when it does not exist.
IoResult<std::optional<SecretBytes>> read_file(const std::filesystem::path& path);

/// Replaces the file durably. A reader, also after a crash, finds the whole old contents or the
/// whole new ones. Writers in one folder take turns, across processes too.
IoResult<void> write_file_atomic(const std::filesystem::path& path, ByteView contents);

/// Overwrites the file itself, for a folder where no other file may be made. Not safe against a
/// crash.
IoResult<void> write_file_in_place(const std::filesystem::path& path, ByteView contents);

/// Creates an empty file unless something is there already.
IoResult<void> create_private_file(const std::filesystem::path& path);

/// Creates the folder and its missing parents.
IoResult<void> create_private_folder(const std::filesystem::path& path);

/// A missing file is no error.
IoResult<void> remove_file(const std::filesystem::path& path);

}  // namespace tindrell::platform
