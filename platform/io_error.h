#pragma once

#include <system_error>

#include "qx-base/result.h"

namespace tindrell::platform {

/// A failure that the operating system reported.
struct IoError {
  std::error_code code;
  std::string text;  ///< Replaces the system's wording when it is not empty.
};

inline std::string to_string(const IoError& error) {
  if (!error.text.empty()) return error.text;
  return error.code.message() + " (os error " + std::to_string(error.code.value()) + ")";
}

template <class T>
using IoResult = Result<T, IoError>;

}  // namespace tindrell::platform
