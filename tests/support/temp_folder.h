/*
 * Ties a folder under the system's temporary directory to the life of one object, which cannot be
 * copied: a copy's destructor would remove the folder while the original still uses it.
 */
#pragma once

#include <filesystem>

#include "qx-base/uuid.h"

namespace tindrell::test {

/// A new folder that goes away with everything in it.
class TempFolder {
 public:
  TempFolder() { std::filesystem::create_directory(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    // With an error code the removal does not throw on file system errors; an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_ =
      std::filesystem::temp_directory_path() / ("tindrell-" + new_request_id().substr(0, 13));
};

}  // namespace tindrell::test
