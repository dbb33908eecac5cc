#include <csetjmp>
#include <cstdio>

// clang-format off: these two need <cstdio> first, and each other in this order.
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "desktop/src/qr/picture.h"

namespace tindrell::desktop {
namespace {

/// Cameras write about ten scans. Each is a pass over the whole picture, however short it is.
constexpr int kMaxScans = 100;

/// libjpeg fills in for missing and damaged data and only warns. These warnings alone are about
/// quirks of real cameras and cost no pixels.
constexpr std::array kHarmlessWarnings{JWRN_ADOBE_XFORM, JWRN_EXTRANEOUS_DATA, JWRN_JFIF_MAJOR,
                                       JWRN_NOT_SEQUENTIAL};

/// A decompressor that reports its errors, where libjpeg's own would print them and exit.
class Decompressor {
 public:
  Decompressor() {
    info_.err = jpeg_std_error(&errors_);
    info_.client_data = this;
    errors_.error_exit = give_up;
    errors_.emit_message = on_message;
    progress_.progress_monitor = on_progress;
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  ~Decompressor() { jpeg_destroy_decompress(&info_); }

  /// Also known when `read_header` failed because the size is beyond libjpeg.
  uint32_t width() const { return info_.image_width; }
  uint32_t height() const { return info_.image_height; }

  bool read_header(ByteView file) {
    return attempt([&] {
      jpeg_create_decompress(&info_);
      info_.progress = &progress_;
      jpeg_mem_src(&info_, file.data(), file.size());
      jpeg_read_header(&info_, TRUE);
    });
  }

  bool read_pixels(GreyPicture& picture) {
    const bool in_inks = info_.out_color_space == JCS_CMYK;
    if (!in_inks) info_.out_color_space = JCS_GRAYSCALE;
    SecretBytes inks(in_inks ? size_t{4} * picture.width : 0);
    return attempt([&] {
      jpeg_start_decompress(&info_);
      for (uint32_t y = 0; y < picture.height; ++y) {
        JSAMPROW row = in_inks ? inks.data() : picture.row(y).data();
        jpeg_read_scanlines(&info_, &row, 1);
        if (in_inks) convert_inks(inks, picture.row(y));
      }
    });
  }

 private:
  /// False when libjpeg gave up. It jumps out of `calls`, which therefore must own nothing.
  template <class Calls>
  bool attempt(Calls calls) {
    // NOLINTNEXTLINE(cert-err52-cpp): no exception can pass through libjpeg, which is C.
    if (setjmp(way_out_) != 0) return false;
    calls();
    return true;
  }

  [[noreturn]] static void give_up(j_common_ptr info) {
    // NOLINTNEXTLINE(cert-err52-cpp): as above.
    std::longjmp(static_cast<Decompressor*>(info->client_data)->way_out_, 1);
  }

  static void on_message(j_common_ptr info, int level) {
    const bool is_warning = level < 0;
    if (is_warning && std::ranges::count(kHarmlessWarnings, info->err->msg_code) == 0) {
      give_up(info);
    }
  }

  static void on_progress(j_common_ptr info) {
    const auto* self = static_cast<Decompressor*>(info->client_data);
    if (self->info_.input_scan_number > kMaxScans) give_up(info);
  }

  /// libjpeg makes no grey of CMYK. Such files hold each ink inverted, with 255 for none.
  static void convert_inks(ByteView inks, std::span<uint8_t> row) {
    for (uint8_t& pixel : row) {
      pixel = static_cast<uint8_t>(grey_of(inks[0], inks[1], inks[2]) * inks[3] / 255);
      inks = inks.subspan(4);
    }
  }

  jpeg_decompress_struct info_{};
  jpeg_error_mgr errors_{};
  jpeg_progress_mgr progress_{};
  std::jmp_buf way_out_{};
};

}  // namespace

Result<GreyPicture, FileError> detail::decode_jpeg(ByteView file) {
  Decompressor jpeg;
  const bool has_header = jpeg.read_header(file);
  if (has_too_many_pixels(jpeg.width(), jpeg.height())) return fail(FileError::TooLarge);
  if (!has_header) return fail(FileError::NotAPicture);

  GreyPicture picture = GreyPicture::of_size(jpeg.width(), jpeg.height());
  if (!jpeg.read_pixels(picture)) return fail(FileError::NotAPicture);
  return picture;
}

}  // namespace tindrell::desktop
