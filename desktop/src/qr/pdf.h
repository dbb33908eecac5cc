#pragma once

#include <functional>

#include "desktop/src/qr/picture.h"

namespace tindrell::desktop {

/// Hands the first ten pages to `take` in order, each drawn on white. This function is the
/// program's only use of Poppler, which is under the GPL.
Result<void, FileError> render_pdf_pages(ByteView file,
                                         const std::function<void(const GreyPicture&)>& take);

}  // namespace tindrell::desktop
