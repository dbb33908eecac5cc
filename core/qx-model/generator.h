#pragma once

#include "qx-base/secret.h"

namespace tindrell {

struct GeneratorOptions {
  uint64_t length = 0;  ///< Kept within 8 to 128.
  bool lower = false;
  bool upper = false;
  bool digits = false;
  bool symbols = false;
  bool avoid_ambiguous = false;
};

namespace generator {

/// A random password with at least one character of each chosen class; with none chosen, of
/// lower-case letters.
SecretText generate(const GeneratorOptions& options);

}  // namespace generator
}  // namespace tindrell
