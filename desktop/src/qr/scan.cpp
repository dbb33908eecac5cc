#include "desktop/src/qr/scan.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include "qx-base/text.h"

namespace tindrell::desktop {

std::vector<SecretText> decode_qr(const GreyPicture& picture) {
  if (picture.pixels.empty()) return {};
  const ZXing::ImageView view(picture.pixels.data(), static_cast<int>(picture.width),
                              static_cast<int>(picture.height), ZXing::ImageFormat::Lum);
  const auto hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode);

  std::vector<SecretText> texts;
  try {
    for (const ZXing::Result& code : ZXing::ReadBarcodes(view, hints)) {
      // Not `text()`, which would guess a character set.
      const std::string_view content = text_of(code.bytes());
      if (code.isValid() && is_valid_utf8(content)) texts.emplace_back(content);
    }
  } catch (const std::exception&) {
    // The reader throws on some shapes that only resemble a code.
    return {};
  }
  return texts;
}

}  // namespace tindrell::desktop
