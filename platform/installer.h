#pragma once

#include <filesystem>
#include <memory>

#include "qx-base/bytes.h"
#include "qx-base/result.h"

namespace tindrell::platform {

/// Names the packages that run here, such as "linux-x86_64".
std::string package_platform();

/// An installer on its way from the network to the processor. Its file has no name, so nothing can
/// take its place between the check and the start, and not even a crash leaves it behind.
class Installer {
 public:
  /// An empty one on the disk of `folder`. Fails if the user may not replace the running program.
  static Result<Installer> create(const std::filesystem::path& folder);

  Installer(Installer&&) noexcept;
  ~Installer();

  Result<void> append(ByteView bytes);

  /// Runs it, apart from this process and without waiting. It is told the folder of the running
  /// program, and its standard input ends when this process does.
  Result<void> start();

 private:
  struct Files;
  explicit Installer(std::unique_ptr<Files> files);

  std::unique_ptr<Files> files_;
};

}  // namespace tindrell::platform
