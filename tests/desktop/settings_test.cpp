/*
 * Checks how settings.json is read at the start, changed by command and written back, and when the
 * title bar takes new colors. A test that puts its own file in place has to restart the program,
 * which reads the file while starting.
 */
#include "tests/desktop/test_app.h"

namespace tindrell::test {
namespace {

using Settings = TestApp;
using platform::Color;

TEST_F(Settings, AreTakenWholeOrNotAtAll) {
  // A missing field gets its default, 10 or true, and an unknown one is ignored. One bad field
  // discards the good ones too: with -1 for the minutes, check_updates returns to true. Values
  // from the file are not clamped, so 0 and 300 stay.
  const std::vector<std::tuple<std::string, uint64_t, bool>> cases{
      {R"({"idle_minutes":5})", 5, true},
      {R"({"check_updates":false, "idle_minutes":300, "theme":"dark"})", 300, false},
      {R"({"idle_minutes":0})", 0, true},
      {R"({"check_updates":false})", 10, true},
      {R"({"check_updates":false,"idle_minutes":-1})", 10, true},
      {R"({"idle_minutes":5,"idle_minutes":6})", 10, true},
      {R"({"idle_minutes":5}x)", 10, true},
      {"", 10, true},
  };
  for (const auto& [content, idle_minutes, check_updates] : cases) {
    SCOPED_TRACE(content);
    put_file("settings.json", content);
    must(restart());
    EXPECT_EQ(value("state")["idle_minutes"], idle_minutes);
    EXPECT_EQ(app_->updates.check_updates, check_updates);
    // Reading must not rewrite the file, not even a damaged one.
    EXPECT_EQ(file("settings.json"), content);
  }
}

TEST_F(Settings, IdleMinutesAreClampedAndStoredBesideTheUpdateSwitch) {
  put_file("settings.json", R"({"idle_minutes":3,"check_updates":false})");
  must(restart());
  // The command clamps to the range 1 to 240.
  for (const auto& [asked, kept] : {std::pair{0, 1}, {241, 240}, {240, 240}, {15, 15}}) {
    value("set_idle_minutes", {{"minutes", asked}});
    EXPECT_EQ(value("state")["idle_minutes"], kept);
  }
  EXPECT_EQ(file("settings.json"), R"({"idle_minutes":15,"check_updates":false})");
}

TEST_F(Settings, StayInForceWhenTheyCannotBeStored) {
  block_file("settings.json");
  must(restart());
  EXPECT_THAT(call("set_idle_minutes", {{"minutes", 30}}), testing::StartsWith("error: "));
  // The new value holds for the running program even though the command reported an error.
  EXPECT_EQ(value("state")["idle_minutes"], 30);
}

TEST_F(Settings, TheTitleBarChangesOnlyForTwoGoodColors) {
  // Each bad color is tried in both places beside a good one. The command answers null even when
  // it changes nothing.
  for (const char* bad : {"#fff", "0b1210", "#0b12100", "#0b12100f", "#0b121g", "rgb(1,2,3)", ""}) {
    EXPECT_EQ(call("set_title_bar_colors", {{"bg", bad}, {"text", "#ffffff"}}), "null");
    EXPECT_EQ(call("set_title_bar_colors", {{"bg", "#ffffff"}, {"text", bad}}), "null");
  }
  EXPECT_EQ(*shell_.title_bar.lock(), std::nullopt);
  value("set_title_bar_colors", {{"bg", " #0b1210 "}, {"text", "#ABCDEF"}});
  // Hex pairs in decimal: 0b is 11, 12 is 18, 10 is 16, and AB, CD and EF are 171, 205 and 239.
  EXPECT_EQ(*shell_.title_bar.lock(), std::pair(Color{11, 18, 16}, Color{171, 205, 239}));
}

}  // namespace
}  // namespace tindrell::test
