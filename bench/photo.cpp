// Reading the setup code in a 12-megapixel photo, beside the bare decoder and scanner.

#include <cstdio>

// clang-format off: this needs <cstdio> first.
#include <jpeglib.h>
// clang-format on

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <cmath>
#include <qrcodegen/qrcodegen.hpp>
#include <random>

#include "bench/report.h"
#include "desktop/src/qr/setup_file.h"
#include "qx-base/handle.h"
#include "qx-base/log.h"

namespace tindrell::bench {
namespace {

// The painter, the grey buffer and the scanner all take the photo's size from these two, so they
// have to change together.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr const char* kCode =
    "tindrell://setup/v1?s=https%3A%2F%2Fsync.example.com&a=0123456789abcdef0123456789abcdef"
    "&k=T10123456789ABCDEFGHJKMNPQRST";

/// Whether the pixel is on a dark module of the code, which lies turned in the middle.
bool is_dark(const qrcodegen::QrCode& code, int x, int y) {
  // Turns the pixel back by 0.3 radians around the middle of the photo, where the corner of module
  // (0, 0) lies. Pixel (2120, 1500) is 10 modules to the right, which gives module (9, -3). That
  // is outside the code, where `getModule` answers false, so the surroundings come out light.
  constexpr double kTurn = 0.3;
  constexpr double kModulePixels = 12;
  const double right = (x - kWidth / 2.0) / kModulePixels;
  const double down = (y - kHeight / 2.0) / kModulePixels;
  // A plain cast would round -0.5 to 0 and so draw a second row and column of edge modules;
  // `floor` gives -1.
  return code.getModule(
      static_cast<int>(std::floor(right * std::cos(kTurn) + down * std::sin(kTurn))),
      static_cast<int>(std::floor(down * std::cos(kTurn) - right * std::sin(kTurn))));
}

Bytes make_photo() {
  const auto code = qrcodegen::QrCode::encodeText(kCode, qrcodegen::QrCode::Ecc::MEDIUM);
  jpeg_error_mgr errors{};
  jpeg_compress_struct jpeg{};
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  // Null and zero make `jpeg_mem_dest` allocate the buffer itself and move it as it grows. Pointer
  // and size are final only after `jpeg_finish_compress`.
  unsigned char* file = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&jpeg, &file, &size);
  jpeg.image_width = kWidth;
  jpeg.image_height = kHeight;
  jpeg.input_components = 3;
  jpeg.in_color_space = JCS_RGB;
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, 92, TRUE);
  jpeg_start_compress(&jpeg, TRUE);

  // The fixed seed gives the same grain, and so the same photo, in every run.
  std::minstd_rand grain(1);
  Bytes row(size_t{3} * kWidth);
  for (int y = 0; y < kHeight; ++y) {
    for (int i = 0; i < 3 * kWidth; ++i) {
      // Three samples make a pixel, so `i / 3` is its column. Dark samples lie in 60 to 79 and
      // light ones in 180 to 199.
      row[i] = static_cast<uint8_t>((is_dark(code, i / 3, y) ? 60 : 180) + grain() % 20);
    }
    JSAMPROW rows = row.data();
    jpeg_write_scanlines(&jpeg, &rows, 1);
  }
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  // The buffer comes from malloc and is ours to free. The returned copy is made before this handle
  // goes.
  const Handle<unsigned char, std::free> owned(file);
  return {file, file + size};
}

size_t decode_and_scan(ByteView photo) {
  jpeg_error_mgr errors{};
  jpeg_decompress_struct jpeg{};
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&jpeg);
  jpeg_mem_src(&jpeg, photo.data(), photo.size());
  jpeg_read_header(&jpeg, TRUE);
  // This has to stand between reading the header and starting to decompress. It gives one byte a
  // pixel, as the buffer below expects.
  jpeg.out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(&jpeg);
  const Handle<uint8_t, std::free> grey(
      static_cast<uint8_t*>(std::malloc(size_t{kWidth} * kHeight)));
  // `jpeg_read_scanlines` moves `output_scanline` on, which ends the loop and picks the next row.
  while (jpeg.output_scanline < kHeight) {
    JSAMPROW row = grey.get() + size_t{jpeg.output_scanline} * kWidth;
    jpeg_read_scanlines(&jpeg, &row, 1);
  }
  jpeg_destroy_decompress(&jpeg);
  return ZXing::ReadBarcodes({grey.get(), kWidth, kHeight, ZXing::ImageFormat::Lum},
                             ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode))
      .size();
}

bool finds_code(platform::IsolatedWork& reader, ByteView photo) {
  const auto texts = desktop::read_setup_file(reader, photo);
  return texts && !texts->empty() && texts->front() == kCode;
}

}  // namespace
}  // namespace tindrell::bench

int main() {
  using namespace tindrell;
  // The reader and the photo are made before the timing starts, so neither counts in a round.
  const auto reader = desktop::start_file_reader();
  const Bytes photo = bench::make_photo();
  bench::compare(
      "read a setup code from a 12-megapixel photo", 1.5, 15,
      [&] { require(bench::finds_code(*reader, photo), "reading the photo"); },
      [&] { require(bench::decode_and_scan(photo) > 0, "scanning the photo"); });
}
