#pragma once

#include "platform/linux/descriptor.h"

// What the program on a data folder tells later starts of itself while it cannot answer them: it
// is starting, and answers once its loop runs, or it is quitting, and leaves the folder soon. It
// says so with locks on bytes of the folder's lock file, which stays empty; the system drops them
// with the process, however it ends.

namespace tindrell::platform {

enum class Phase { Running, Starting, Quitting };

/// Says `phase` through `lock`, the holder's own opening of the lock file. `Running` takes back
/// `Starting`; nothing takes back `Quitting`. Where the file system keeps no such locks, later
/// starts see a program that runs.
void announce(const Descriptor& lock, Phase phase);

/// What the holder of the folder says, seen through another opening of the lock file.
Phase announced(const Descriptor& lock);

}  // namespace tindrell::platform
