#pragma once

#include <functional>

// GTK may be touched by the main thread alone. Other threads hand their work over here.

namespace tindrell::platform {

using Task = std::move_only_function<void()>;

/// Queues `task` behind the earlier ones. Once the loop has ended it is destroyed without running.
void post_to_gtk(Task task);

/// Like `post_to_gtk`, and waits until `task` has run or has been dropped.
void call_on_gtk(Task task);

/// Runs the event loop on the calling thread until `close_gtk_loop`.
void run_gtk_loop();

/// Ends the loop for good and drops the tasks that still wait. Main thread only.
void close_gtk_loop();

}  // namespace tindrell::platform
