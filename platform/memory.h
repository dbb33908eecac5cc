#pragma once

namespace tindrell::platform {

/// Keeps what this process has in memory from outliving its use: a crash leaves no dump of it, nor
/// of the processes that it starts, and a thread's stack goes once the thread has been joined.
/// Call it before the first thread starts.
void protect_memory();

}  // namespace tindrell::platform
