#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/linux/descriptor.h"
#include "qx-base/result.h"

// A later start on a data folder that another program holds: it hands the user over to that
// program's window, or waits for the folder to be its own.

namespace tindrell::platform {

/// Takes the folder for this process, where no other program holds `lock`'s file. The system
/// drops it when the process ends, however it ends.
IoResult<int> take(const Descriptor& lock);

/// While the holder runs, asks it for its window until it answers, or until the deadline; while it
/// says it is starting, waits for it to answer, and while it says it is quitting, for it to end
/// and leave the folder to this one. Each phase has a deadline of its own.
/// - the folder became this process's: `lock`, now held;
/// - the holder answered, or the session bus does not reach it: none, and this start should end;
/// - the holder did not answer, or did not finish starting or quitting in time: a failure that
///   says so, in words for the user, who calls it `title`.
Result<std::optional<Descriptor>> hand_over(const std::filesystem::path& place,
                                            const std::optional<std::string>& id,
                                            const std::string& title, Descriptor lock);

}  // namespace tindrell::platform
