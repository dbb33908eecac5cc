#include "desktop/src/qr/svg.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "tests/support/results.h"

namespace tindrell::desktop {
namespace {

using test::must;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

std::string image_of(std::string_view text) {
  return std::string(must(render_qr_svg(text)).view());
}

TEST(QrSvg, IsOneEscapedLineThatBeginsWithTheFinderPattern) {
  EXPECT_THAT(
      image_of("tindrell"),
      StartsWith("data:image/svg+xml;charset=utf-8,"
                 "%3C%3Fxml version=%221.0%22 standalone=%22yes%22%3F%3E"
                 "%3Csvg xmlns=%22http://www.w3.org/2000/svg%22 version=%221.1%22 width=%22261%22"
                 " height=%22261%22 viewBox=%220 0 261 261%22 shape-rendering=%22crispEdges%22%3E"
                 "%3Crect x=%220%22 y=%220%22 width=%22261%22 height=%22261%22"
                 " fill=%22%23ffffff%22/%3E"
                 "%3Cpath fill=%22%23000000%22 d=%22M36 36h9v9H36V36M45 36h9v9H45V36"));
  EXPECT_THAT(image_of("tindrell"), EndsWith("%22/%3E%3C/svg%3E"));
}

TEST(QrSvg, TakesTheSmallestVersionThatHoldsTheTextAtLevelM) {
  // The byte capacities of versions 1, 10 and 40, and one byte more than the first two.
  for (const auto& [bytes, side] :
       {std::pair{14, 261}, {15, 264}, {213, 260}, {214, 276}, {2331, 370}}) {
    EXPECT_THAT(image_of(std::string(bytes, 'x')),
                HasSubstr(fmt::format("viewBox=%220 0 {0} {0}%22", side)))
        << bytes;
  }
  EXPECT_EQ(render_qr_svg(std::string(2332, 'x')).error(), "data too long");
}

}  // namespace
}  // namespace tindrell::desktop
