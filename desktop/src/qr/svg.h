#pragma once

#include "qx-base/result.h"
#include "qx-base/secret.h"

namespace tindrell::desktop {

/// The QR code of `text` as an SVG image in a data URL, ready for an `img` element.
Result<SecretText> render_qr_svg(std::string_view text);

}  // namespace tindrell::desktop
