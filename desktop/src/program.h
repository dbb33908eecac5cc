#pragma once

#include "desktop/src/updates/source.h"
#include "qx-base/clock.h"

namespace tindrell::desktop {

/// Starts the program in its window and runs it until the user quits. Returns the exit status; why
/// a start failed goes to standard error and to the user. Call it on the main thread.
int run_program(Clock& clock, const UpdateSource& update_source);

}  // namespace tindrell::desktop
