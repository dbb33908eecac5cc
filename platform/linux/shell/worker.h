#pragma once

#include <condition_variable>
#include <deque>
#include <string>
#include <thread>

#include "platform/linux/shell/gtk_thread.h"
#include "qx-base/guarded.h"

namespace tindrell::platform {

/// A thread that runs tasks one at a time, in order, so that the GTK thread never has to.
class Worker {
 public:
  explicit Worker(std::string name);

  void post(Task task);
  /// Waits for the running task. The others never run.
  void stop();

 private:
  Task next_task(const std::stop_token& stop);

  Guarded<std::deque<Task>> tasks_;
  std::condition_variable_any posted_;
  std::jthread thread_;
};

}  // namespace tindrell::platform
