/*
 * Turns text into a QR code and the code into an SVG data URL. `encode` builds the grid of
 * modules, `draw` writes the dark ones into a single path, and `render_qr_svg` escapes that markup
 * behind the URL's prefix.
 */
#include "desktop/src/qr/svg.h"

#include <fmt/core.h>

#include <qrcodegen/qrcodegen.hpp>

#include "qx-base/url.h"

namespace tindrell::desktop {
namespace {

using qrcodegen::QrCode;
using qrcodegen::QrSegment;

constexpr int kQuietZoneModules = 4;
constexpr int kMinImageSide = 240;
constexpr std::string_view kEscapedInDataUrl = R"("#$%&+<>?@[\]^`{|})";

// Takes the smallest version that holds the bytes at level MEDIUM, which is not raised even where
// there is room. The library throws when the largest version is too small, and that becomes the
// error.
Result<QrCode> encode(std::string_view text) {
  constexpr int kBestMask = -1;
  constexpr bool kRaiseLevelIfFree = false;
  try {
    return QrCode::encodeSegments({QrSegment::makeBytes(to_bytes(bytes_of(text)))},
                                  QrCode::Ecc::MEDIUM, QrCode::MIN_VERSION, QrCode::MAX_VERSION,
                                  kBestMask, kRaiseLevelIfFree);
  } catch (const std::length_error&) {
    return fail("data too long");
  }
}

SecretText draw(const QrCode& code) {
  const int modules = code.getSize() + 2 * kQuietZoneModules;
  // Rounds up, so that the image is at least 240 wide with modules of a whole size. The smallest
  // code has 21 + 8 = 29 modules: 268 / 29 gives 9, and a side of 261.
  const int unit = (kMinImageSide + modules - 1) / modules;

  SecretText svg;
  fmt::format_to(std::back_inserter(svg),
                 R"(<?xml version="1.0" standalone="yes"?>)"
                 R"(<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="{0}" height="{0}")"
                 R"( viewBox="0 0 {0} {0}" shape-rendering="crispEdges">)"
                 R"(<rect x="0" y="0" width="{0}" height="{0}" fill="#ffffff"/>)"
                 R"(<path fill="#000000" d=")",
                 modules * unit);
  for (int row = 0; row < code.getSize(); ++row) {
    for (int column = 0; column < code.getSize(); ++column) {
      if (!code.getModule(column, row)) continue;
      // One closed square a module. With a unit of 9, the top left one is "M36 36h9v9H36V36".
      fmt::format_to(std::back_inserter(svg), "M{0} {1}h{2}v{2}H{0}V{1}",
                     (column + kQuietZoneModules) * unit, (row + kQuietZoneModules) * unit, unit);
    }
  }
  svg.append(R"("/></svg>)");
  return svg;
}

}  // namespace

Result<SecretText> render_qr_svg(std::string_view text) {
  const QrCode code = TRY(encode(text));
  SecretText url("data:image/svg+xml;charset=utf-8,");
  url.append(percent_encode(draw(code), kEscapedInDataUrl));
  return url;
}

}  // namespace tindrell::desktop
