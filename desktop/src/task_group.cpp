#include "desktop/src/task_group.h"

#include <system_error>

#include "platform/environment.h"
#include "qx-base/secret.h"

namespace tindrell::desktop {

Result<void> TaskGroup::spawn(std::string name, Task task) {
  const auto running = running_.lock();
  if (stop_.stop_requested()) return fail("Tindrell is quitting.");
  running->remove_if([](const Running& each) { return each.ended.load(); });

  Running& slot = running->emplace_back();
  try {
    slot.thread =
        std::jthread([this, &slot, name = std::move(name), task = std::move(task)]() mutable {
          platform::set_thread_name(name);
          std::exchange(task, nullptr)(stop_token());
          scrub_stack();  // The stack stays until the thread is joined, by a later `spawn`.
          slot.ended = true;
        });
  } catch (const std::system_error& error) {
    running->pop_back();
    return fail(error.what());
  }
  return {};
}

void TaskGroup::stop() {
  stop_.request_stop();
  // Joined outside the lock: a task may be about to call `spawn`.
  std::list<Running> ending = std::exchange(*running_.lock(), {});
  ending.clear();
}

}  // namespace tindrell::desktop
