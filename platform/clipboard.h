#pragma once

#include <string_view>

#include "qx-base/result.h"

namespace tindrell::platform {

/// The desktop's clipboard. Any thread but the window's may call it.
class Clipboard {
 public:
  virtual ~Clipboard() = default;

  /// Offers `text`, marked so that clipboard managers and histories leave it alone.
  /// The error is a sentence for the user.
  virtual Result<void> write_secret(std::string_view text) = 0;

  /// Empties the clipboard if it holds exactly `text`, so that a later copy survives.
  virtual void clear_if_holding(std::string_view text) = 0;
};

}  // namespace tindrell::platform
