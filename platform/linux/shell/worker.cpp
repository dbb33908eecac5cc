/*
 * Runs posted tasks on one named thread, which takes them from the front of a guarded queue until
 * a stop is requested.
 */
#include "platform/linux/shell/worker.h"

#include <utility>

#include "platform/environment.h"
#include "qx-base/secret.h"

namespace tindrell::platform {

Worker::Worker(std::string name)
    : thread_([this, name = std::move(name)](const std::stop_token& stop) {
        set_thread_name(name);
        while (Task task = next_task(stop)) {
          // The task is moved out, so its captures are destroyed before the stack is scrubbed.
          std::exchange(task, nullptr)();
          scrub_stack();
        }
      }) {}

void Worker::post(Task task) {
  tasks_.lock()->push_back(std::move(task));
  posted_.notify_one();
}

void Worker::stop() {
  thread_ = {};
}

Task Worker::next_task(const std::stop_token& stop) {
  auto tasks = tasks_.lock();
  posted_.wait(tasks.native(), stop, [&] { return !tasks->empty(); });
  // Comes before front(), because a stop ends the wait even when the queue is empty.
  if (stop.stop_requested()) return nullptr;
  Task task = std::move(tasks->front());
  tasks->pop_front();
  return task;
}

}  // namespace tindrell::platform
