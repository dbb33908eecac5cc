#pragma once

#include "qx-base/result.h"
#include "qx-base/secret.h"

namespace tindrell::desktop {

enum class FileError { TooLarge, NotAPicture, UnreadablePdf };

constexpr auto json_names(FileError /*error*/) {
  return std::array{"too_large", "not_a_picture", "unreadable_pdf"};
}

/// The sentence for the page.
std::string to_string(FileError error);

/// One byte a pixel, row by row from the top, with 0 for black.
struct GreyPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  /// A picture of a setup code is as secret as the code.
  SecretBytes pixels;

  static GreyPicture of_size(uint32_t width, uint32_t height) {
    return {width, height, SecretBytes(size_t{width} * height)};
  }

  std::span<uint8_t> row(uint32_t y) { return std::span(pixels).subspan(size_t{y} * width, width); }
};

constexpr uint8_t grey_of(uint32_t red, uint32_t green, uint32_t blue) {
  return static_cast<uint8_t>((299 * red + 587 * green + 114 * blue) / 1000);
}

/// A few bytes of header can announce gigabytes of pixels, so decoders ask before they allocate.
constexpr bool has_too_many_pixels(uint32_t width, uint32_t height) {
  constexpr uint64_t kMaxPixels = 120'000'000;
  return uint64_t{width} * height > kMaxPixels;
}

/// A PNG or JPEG file at its own size, on white where it is transparent.
Result<GreyPicture, FileError> decode_picture(ByteView file);

namespace detail {
Result<GreyPicture, FileError> decode_png(ByteView file);
Result<GreyPicture, FileError> decode_jpeg(ByteView file);
}  // namespace detail

}  // namespace tindrell::desktop
