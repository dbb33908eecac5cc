/*
 * Turns each passkey error into a fixed text that quotes none of the input.
 */
#include "qx-model/passkey_error.h"

#include <utility>

namespace tindrell {

std::string to_string(PasskeyError error) {
  switch (error) {
    using enum PasskeyError;
    case InvalidRpId: return "invalid relying party id";
    case UserHandleLength: return "user handle must be 1 to 64 bytes";
    case ClientDataHashLength: return "client data hash must be 32 bytes";
    case RpMismatch: return "relying party mismatch";
    case CorruptKey: return "stored passkey key is corrupt";
  }
  // Without a default case, compilers can warn of an enumerator that has no text.
  std::unreachable();
}

}  // namespace tindrell
