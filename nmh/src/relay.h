#pragma once

#include <span>
#include <string>

#include "platform/byte_stream.h"

namespace tindrell::nmh {

/// The calling extension, from the arguments after the program's name. The Chromium family passes
/// its origin first; Firefox passes the manifest's path and then the add-on id.
std::string find_caller(std::span<char* const> arguments);

/// Gives every message of the browser one answer, until the browser's input ends: the desktop
/// program's, or "unavailable" when it cannot be reached. Fails only on the browser's side.
platform::IoResult<void> relay_messages(platform::ByteStream& browser, std::string_view caller);

}  // namespace tindrell::nmh
