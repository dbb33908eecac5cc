/*
 * Names the reasons for which creating or using a passkey fails.
 */
#pragma once

#include <string>

namespace tindrell {

enum class PasskeyError {
  InvalidRpId,
  UserHandleLength,
  ClientDataHashLength,
  RpMismatch,
  CorruptKey
};

std::string to_string(PasskeyError error);

}  // namespace tindrell
