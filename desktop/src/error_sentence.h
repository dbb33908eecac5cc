#pragma once

#include "qx-ffi/error.h"

namespace tindrell::desktop {

/// The error as a sentence that tells the user what to do about it.
std::string error_sentence(const CoreError& error);

/// The same result with its error as such a sentence.
template <class T>
Result<T> with_sentence(Result<T, CoreError> result) {
  return map_error(std::move(result), error_sentence);
}

/// Catches slips of the hand only; the server has the last word on an address.
bool check_email(std::string_view address);

}  // namespace tindrell::desktop
