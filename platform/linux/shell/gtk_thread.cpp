#include "platform/linux/shell/gtk_thread.h"

#include <glib.h>

#include <deque>
#include <future>

#include "qx-base/guarded.h"

namespace tindrell::platform {
namespace {

// GLib cannot take back what it has queued, so the tasks wait here, where closing can drop them
// and so release every thread that waits for one.
struct Inbox {
  std::deque<Task> tasks;
  bool closed = false;
};

Guarded<Inbox>& inbox() {
  static Guarded<Inbox> instance;
  return instance;
}

Task take_task() {
  const auto waiting = inbox().lock();
  if (waiting->tasks.empty()) return nullptr;
  Task task = std::move(waiting->tasks.front());
  waiting->tasks.pop_front();
  return task;
}

gboolean run_one_task(void* /*data*/) {
  if (Task task = take_task()) task();
  return G_SOURCE_REMOVE;
}

bool is_closed() {
  return inbox().lock()->closed;
}

}  // namespace

void post_to_gtk(Task task) {
  const auto waiting = inbox().lock();
  if (waiting->closed) return;
  waiting->tasks.push_back(std::move(task));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_one_task, nullptr, nullptr);
}

void call_on_gtk(Task task) {
  std::packaged_task<void()> call(std::move(task));
  const std::future<void> over = call.get_future();
  post_to_gtk(std::move(call));
  over.wait();
}

void run_gtk_loop() {
  while (!is_closed()) g_main_context_iteration(nullptr, TRUE);
}

void close_gtk_loop() {
  std::deque<Task> dropped;
  const auto waiting = inbox().lock();
  waiting->closed = true;
  dropped.swap(waiting->tasks);
}

}  // namespace tindrell::platform
