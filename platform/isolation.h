#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "qx-base/secret.h"

namespace tindrell::platform {

/// Runs one computation on untrusted input, each time in a new process. There it sees none of this
/// program's secrets, locks or open files, and can neither end it nor write to its output. This is
/// no sandbox: it keeps the user's rights.
class IsolatedWork {
 public:
  using Work = std::function<SecretText(ByteView input)>;

  struct Limits {
    std::chrono::seconds time;
    size_t input_bytes;
    /// Beyond what the program takes up when it starts.
    size_t memory_bytes;
  };

  virtual ~IsolatedWork() = default;

  /// None when the work crashed, threw, broke a limit or was stopped. Any thread may call it.
  virtual std::optional<SecretText> run(ByteView input, std::stop_token stop) = 0;
};

/// Every run starts from a copy of this process as it is now. So call this first of all, while
/// there is no secret and no other thread. A run still under way ends with the returned object.
std::unique_ptr<IsolatedWork> isolate(const IsolatedWork::Work& work, IsolatedWork::Limits limits);

}  // namespace tindrell::platform
