#pragma once

#include "desktop/src/qr/picture.h"

namespace tindrell::desktop {

/// The text of every QR code in the picture that can be read and holds UTF-8.
std::vector<SecretText> decode_qr(const GreyPicture& picture);

}  // namespace tindrell::desktop
