#pragma once

#include <filesystem>

#include "platform/linux/keys/tpm.h"

namespace tindrell::platform {

/// Wrapped TPM keys by name, one file each, in a folder of the user's state folder.
class WrappedKeys {
 public:
  explicit WrappedKeys(std::string folder) : folder_(std::move(folder)) {}

  /// None when there is no such key or it is not one of this TPM. A damaged file is an error.
  Result<std::optional<WrappedKey>> find(Tpm& tpm, std::string_view name) const;
  Result<void> put(std::string_view name, const WrappedKey& key) const;
  Result<void> remove(std::string_view name) const;

 private:
  Result<std::filesystem::path> path_of(std::string_view name) const;

  std::string folder_;
};

}  // namespace tindrell::platform
