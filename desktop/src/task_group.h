#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <stop_token>
#include <thread>

#include "qx-base/guarded.h"
#include "qx-base/result.h"

namespace tindrell::desktop {

/// The program's background work: each task has a thread of its own, and all share one request to
/// stop. A task that can block for long must watch the token that it is given.
class TaskGroup {
 public:
  using Task = std::move_only_function<void(std::stop_token)>;

  ~TaskGroup() { stop(); }

  /// Fails, without running `task`, after `stop()` or when the system has no thread to give.
  Result<void> spawn(std::string name, Task task);

  /// Asks every task to stop and waits until all have ended. Not for a task to call.
  void stop();

  std::stop_token stop_token() const { return stop_.get_token(); }

 private:
  struct Running {
    std::atomic<bool> ended = false;
    std::jthread thread;
  };

  std::stop_source stop_;
  Guarded<std::list<Running>> running_;
};

}  // namespace tindrell::desktop
