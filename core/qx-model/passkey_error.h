#pragma once

#include <string>

namespace tindrell {

enum class PasskeyError { InvalidRpId, BadUserHandle, BadClientDataHash, RpMismatch, CorruptKey };

std::string to_string(PasskeyError error);

}  // namespace tindrell
