/*
 * Gives `merge_item` small JSON objects and compares the merged text, with one known base and then
 * with two.
 */
#include "qx-sync/engine/merge.h"

#include <gtest/gtest.h>

#include "tests/support/results.h"

namespace tindrell::test {
namespace {

TEST(Merge, DecidesEachMemberAndNamesTheLoser) {
  // Changes made on one side are taken from both, and `c`, dropped by one side, stays dropped.
  // Equal changes are no conflict. Where both change `a` differently, the later `modified_at`
  // wins: -1 beats -2, and there the winner is a removal. With no base the members are joined, and
  // the earlier `created_at` stays, 5 and not 6. A remote value that is no object loses outright,
  // and the local one comes back unaltered.
  const struct {
    const char *base, *local, *remote, *merged;
    std::string_view loser;
  } cases[] = {
      {R"({"a":1,"b":1,"c":1})", R"({"a":2,"b":1,"seq":4})", R"({"a":1,"b":3,"c":1,"d":1})",
       R"({"a":2,"b":3,"d":1,"modified_at":0,"seq":4})", ""},
      {R"({"a":1})", R"({"a":2})", R"({"a":2})", R"({"a":2,"modified_at":0,"seq":0})", ""},
      {R"({"a":1})", R"({"a":2})", R"({"a":3})", R"({"a":3,"modified_at":0,"seq":0})", "local"},
      {R"({"a":1})", R"({"modified_at":-1})", R"({"a":3,"modified_at":-2})",
       R"({"modified_at":-1,"seq":0})", "remote"},
      {"null", R"({"a":[1],"created_at":5})", R"({"a":[2],"created_at":6,"id":"x"})",
       R"({"a":[2],"created_at":5,"id":"x","modified_at":0,"seq":0})", "local"},
      {"null", R"({"modified_at":1})", "[]", R"({"modified_at":1})", "remote"},
  };
  const auto value = [](const char* text) { return must(json::read<json::Value>(text)); };
  for (const auto& each : cases) {
    const json::Value bases[] = {value(each.base)};
    const MergeOutcome merge = merge_item(bases, value(each.local), value(each.remote));
    EXPECT_EQ(json::write(merge.value), each.merged);
    // The flags mark the side that lost a conflict, not the winner.
    EXPECT_EQ(merge.keep_local, each.loser == "local") << each.merged;
    EXPECT_EQ(merge.keep_remote, each.loser == "remote") << each.merged;
  }
}

TEST(Merge, TakesAVersionSentWithoutAnAnswerForNoChangeOfTheOtherSide) {
  const auto value = [](const char* text) { return must(json::read<json::Value>(text)); };
  // The second base is the version sent without an answer. A remote 2 is therefore no change, and
  // a local 3 stays, as does a local 1 that goes back to the first base. A remote 4 matches
  // neither base and replaces the local 2.
  const json::Value bases[] = {value(R"({"a":1})"), value(R"({"a":2})")};
  const struct {
    const char *local, *remote, *merged;
  } cases[] = {
      {R"({"a":3})", R"({"a":2})", R"({"a":3,"modified_at":0,"seq":0})"},
      {R"({"a":1})", R"({"a":2})", R"({"a":1,"modified_at":0,"seq":0})"},
      {R"({"a":2})", R"({"a":4})", R"({"a":4,"modified_at":0,"seq":0})"},
  };
  for (const auto& each : cases) {
    const MergeOutcome merge = merge_item(bases, value(each.local), value(each.remote));
    EXPECT_EQ(json::write(merge.value), each.merged);
    EXPECT_TRUE(merge.conflicts.empty()) << each.merged;
  }
}

}  // namespace
}  // namespace tindrell::test
