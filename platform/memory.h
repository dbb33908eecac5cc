#pragma once

namespace tindrell::platform {

/// Keeps what this process has in memory from outliving its use: a crash leaves no dump of it, nor
/// of the processes that it starts, and a thread's stack goes once the thread has been joined.
/// Call it before the first thread starts.
void protect_memory();

/// Makes the libraries of the window allocate from the C library, whose frees the wiping heap
/// zeroes, in place of an allocator of their own that frees without wiping. They choose when they
/// first allocate, which may be before `main`, so this starts the program again with the same
/// arguments and the switch in its environment; where the switch is set already it returns. Call
/// it first in `main`. Should the new start fail, the program carries on as it is.
void wipe_all_frees(char** argv);

}  // namespace tindrell::platform
