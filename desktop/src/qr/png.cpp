#include <png.h>

#include "desktop/src/qr/picture.h"
#include "qx-base/handle.h"

namespace tindrell::desktop {
namespace {

/// libpng calls a file with an absurd size malformed, and keeps the size to itself.
bool announces_too_many_pixels(ByteView file) {
  constexpr size_t kChunkType = 12;
  constexpr size_t kWidth = 16;
  constexpr size_t kHeight = 20;
  return file.size() >= kHeight + sizeof(uint32_t) &&
         text_of(file.subspan(kChunkType)).starts_with("IHDR") &&
         has_too_many_pixels(read_big_endian<uint32_t>(file.subspan(kWidth)),
                             read_big_endian<uint32_t>(file.subspan(kHeight)));
}

}  // namespace

// This is libpng's simplified interface, which neither prints its errors nor jumps out of them.
Result<GreyPicture, FileError> detail::decode_png(ByteView file) {
  if (announces_too_many_pixels(file)) return fail(FileError::TooLarge);

  png_image image{.version = PNG_IMAGE_VERSION};
  const Handle<png_image, png_image_free> release(&image);
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    return fail(FileError::NotAPicture);
  }
  // Other chunks may have stood before the header.
  if (has_too_many_pixels(image.width, image.height)) return fail(FileError::TooLarge);

  image.format = PNG_FORMAT_GRAY;
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  constexpr png_color kWhite{255, 255, 255};
  GreyPicture picture = GreyPicture::of_size(image.width, image.height);
  if (!png_image_finish_read(&image, &kWhite, picture.pixels.data(), 0, nullptr)) {
    return fail(FileError::NotAPicture);
  }
  return picture;
}

}  // namespace tindrell::desktop
