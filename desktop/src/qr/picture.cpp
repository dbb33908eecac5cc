/*
 * Words the file errors and picks a decoder by the first bytes of a file, refusing what is neither
 * PNG nor JPEG.
 */
#include "desktop/src/qr/picture.h"

namespace tindrell::desktop {

std::string to_string(FileError error) {
  switch (error) {
    case FileError::TooLarge: return "The file is too large.";
    case FileError::NotAPicture: return "This is not a PNG, JPEG or PDF file.";
    case FileError::UnreadablePdf: return "This PDF could not be read (is it password-protected?).";
  }
  // A new `FileError` needs a case above, or control would run into undefined behaviour here.
  std::unreachable();
}

Result<GreyPicture, FileError> decode_picture(ByteView file) {
  if (text_of(file).starts_with("\x89PNG\r\n\x1A\n")) return detail::decode_png(file);
  if (text_of(file).starts_with("\xFF\xD8")) return detail::decode_jpeg(file);
  return fail(FileError::NotAPicture);
}

}  // namespace tindrell::desktop
