#include "desktop/src/qr/pdf.h"
#include "desktop/src/qr/scan.h"
#include "tests/fuzz/targets/targets.h"

namespace tindrell::fuzz {

/// Calls the decoders without the process of their own, which would hide a crash.
bool setup_file(std::string_view input) {
  constexpr size_t kMaxScannedPixels = 1'000'000;  // Larger pictures only take longer.
  const auto scan = [](const desktop::GreyPicture& picture) {
    check(picture.pixels.size() == size_t{picture.width} * picture.height);
    if (picture.pixels.size() <= kMaxScannedPixels) desktop::decode_qr(picture);
  };
  if (input.starts_with("%PDF"))
    return desktop::render_pdf_pages(bytes_of(input), scan).has_value();
  const auto picture = desktop::decode_picture(bytes_of(input));
  if (picture) scan(*picture);
  return picture.has_value();
}

}  // namespace tindrell::fuzz
