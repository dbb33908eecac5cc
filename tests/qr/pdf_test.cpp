#include "desktop/src/qr/pdf.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

namespace tindrell::desktop {
namespace {

/// Renders a document of one page with these entries, whose lower left corner is painted.
GreyPicture render_page(std::string_view entries) {
  const std::string_view content = "1 0.5 0.25 rg 0 0 10 10 re f";
  const std::string file = fmt::format(
      "%PDF-1.4\n"
      "1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
      "2 0 obj <</Type/Pages/Count 1/Kids[3 0 R]>> endobj\n"
      "3 0 obj <</Type/Page/Parent 2 0 R/Contents 4 0 R{}>> endobj\n"
      "4 0 obj <</Length {}>> stream\n{}\nendstream endobj\n"
      "trailer <</Size 5/Root 1 0 R>>\n",
      entries, content.size(), content);
  GreyPicture rendered;
  EXPECT_TRUE(render_pdf_pages(bytes_of(file), [&](const GreyPicture& page) { rendered = page; }));
  return rendered;
}

TEST(PdfPages, AreAtMostThreePixelsAPointAndFourThousandASide) {
  const struct {
    std::string_view entries;
    std::pair<uint32_t, uint32_t> size;
  } cases[] = {
      {"/MediaBox[0 0 200 100]", {600, 300}},
      {"/MediaBox[0 0 595.28 841.89]", {1785, 2525}},
      {"/MediaBox[0 0 1000 2000]", {2000, 4000}},
      {"/MediaBox[0 0 2000 1000]/Rotate 90", {2000, 4000}},
      {"/MediaBox[0 0 200 100]/CropBox[150 50 300 120]", {150, 150}},
      {"/MediaBox[5 5 5 5]", {1785, 2525}},
      {"/MediaBox[0 0 8000000 1]", {0, 0}},
  };
  for (const auto& [entries, size] : cases) {
    const GreyPicture page = render_page(entries);
    EXPECT_EQ(std::pair(page.width, page.height), size) << entries;
  }
}

TEST(PdfPages, AreGreyOnWhite) {
  GreyPicture page = render_page("/MediaBox[0 0 21 21]");
  EXPECT_EQ(page.row(0).back(), 255);
  EXPECT_EQ(page.row(page.height - 1).front(), (299 * 255 + 587 * 128 + 114 * 64) / 1000);
}

}  // namespace
}  // namespace tindrell::desktop
