/*
 * Draws the first pages of a PDF with Poppler and hands them one by one to a callback as grey
 * pictures. For each page, `render` takes the size as displayed, picks a scale that bounds the
 * bitmap, and has `to_grey` convert the result.
 */
#include "desktop/src/qr/pdf.h"

#include <poppler-document.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cstring>

namespace tindrell::desktop {
namespace {

constexpr int kMaxPages = 10;
constexpr float kMaxPixelsPerPoint = 3;
constexpr float kMaxSidePixels = 4000;
constexpr double kPointsPerInch = 72;

/// In points.
struct PageSize {
  float width;
  float height;
};

constexpr PageSize kA4{595.28F, 841.89F};

// An empty crop box counts as A4. The clamp keeps each side at 1 point or more, so that `render`
// never divides by zero, and within the range of a float. A page turned sideways swaps its sides.
PageSize visible_size(const poppler::page& page) {
  const poppler::rectf area = page.page_rect(poppler::crop_box);
  const auto side = [](double points) { return static_cast<float>(std::clamp(points, 1.0, 1e30)); };
  const bool has_area = area.width() > 0 && area.height() > 0;
  const PageSize size = has_area ? PageSize{side(area.width()), side(area.height())} : kA4;

  const auto turn = page.orientation();
  const bool is_sideways = turn == poppler::page::landscape || turn == poppler::page::seascape;
  return is_sideways ? PageSize{size.height, size.width} : size;
}

GreyPicture to_grey(const poppler::image& image) {
  GreyPicture picture = GreyPicture::of_size(image.width(), image.height());
  for (uint32_t y = 0; y < picture.height; ++y) {
    // Starts from the row's own offset, since a row may be padded beyond four bytes a pixel.
    const char* source = image.const_data() + size_t{y} * image.bytes_per_row();
    for (uint8_t& pixel : picture.row(y)) {
      poppler::argb colour = 0;
      std::memcpy(&colour, source, sizeof colour);
      source += sizeof colour;
      pixel = grey_of(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF);
    }
  }
  return picture;
}

GreyPicture render(const poppler::page& page) {
  const PageSize size = visible_size(page);
  // A4 gets the full scale of 3, which makes 1785 by 2525 pixels. A page 2000 points high gets
  // 4000 / 2000 = 2, so its longer side stays at 4000.
  const float scale =
      std::min(kMaxPixelsPerPoint, kMaxSidePixels / std::max(size.width, size.height));
  const int width = static_cast<int>(size.width * scale);
  const int height = static_cast<int>(size.height * scale);
  // A sliver of 1 by 10000 points has scale 0.4 and rounds down to no width. Its empty picture
  // yields no codes.
  if (width == 0 || height == 0) return {};

  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_argb32);
  renderer.set_paper_color(0xFFFFFFFF);
  // Smoothed edges would leave light seams between the squares of a code drawn as shapes.
  renderer.set_render_hints(0);
  const double resolution = scale * kPointsPerInch;
  return to_grey(renderer.render_page(&page, resolution, resolution, 0, 0, width, height));
}

}  // namespace

Result<void, FileError> render_pdf_pages(ByteView file,
                                         const std::function<void(const GreyPicture&)>& take) {
  if (!std::in_range<int>(file.size())) return fail(FileError::TooLarge);
  // Poppler reads from these bytes without copying them, so `file` must outlive `document`.
  const std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(text_of(file).data(), static_cast<int>(file.size())));
  if (!document || document->is_locked()) return fail(FileError::UnreadablePdf);

  for (int index = 0; index < std::min(document->pages(), kMaxPages); ++index) {
    const std::unique_ptr<poppler::page> page(document->create_page(index));
    if (page) take(render(*page));
  }
  return {};
}

}  // namespace tindrell::desktop
