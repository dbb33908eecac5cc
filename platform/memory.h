#pragma once

namespace tindrell::platform {

/// Keeps what this process has in memory from outliving its use: a crash leaves no dump of it, nor
/// of the processes that it starts, and a thread's stack goes once the thread has been joined.
/// Call it before the first thread starts.
void protect_memory();

/// Makes the libraries of the window allocate from the C library, whose frees the wiping heap
/// zeroes, in place of an allocator of their own that frees without wiping. They choose before
/// `main`, by a switch that this program answers for itself; this sets it in the environment too,
/// for the processes that the web view starts. Call it first in `main`.
void wipe_all_frees();

}  // namespace tindrell::platform
