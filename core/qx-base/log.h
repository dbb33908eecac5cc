#pragma once

#include <string_view>

namespace tindrell {

/// Writes "tindrell: " and the text as one line to standard error. Never pass a secret.
void log_line(std::string_view text);

/// Ends the program unless `ok`. For library calls that no input can make fail.
void require(bool ok, std::string_view what);

}  // namespace tindrell
