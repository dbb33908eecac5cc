/*
 * Samples the password generator often enough that its random output can be checked exactly:
 * length limits, the set of characters used, and the places where a class turns up.
 */
#include "qx-model/generator.h"

#include <gtest/gtest.h>

#include <set>

namespace tindrell::test {
namespace {

std::string alphabet_seen(const GeneratorOptions& options) {
  std::set<char> seen;
  // 100 passwords of 128 make 12,800 characters, so a missing one points to the alphabet and not
  // to chance.
  for (int i = 0; i < 100; ++i) {
    const std::string password(generator::generate(options));
    seen.insert(password.begin(), password.end());
  }
  return {seen.begin(), seen.end()};
}

TEST(Generator, KeepsTheLengthWithinBounds) {
  for (const auto& [asked, given] : {std::pair{0U, 8U}, {20, 20}, {129, 128}}) {
    EXPECT_EQ(generator::generate({.length = asked}).size(), given);
  }
}

TEST(Generator, UsesTheWholeOfTheChosenClassesAndNothingElse) {
  EXPECT_EQ(alphabet_seen({128, true, true, true, true, false}).size(), 87U);
  EXPECT_EQ(alphabet_seen({128, true, true, true, true, true}).size(), 82U);
  EXPECT_EQ(alphabet_seen({.length = 128, .digits = true, .avoid_ambiguous = true}), "23456789");
  // With no class chosen, the whole lower-case alphabet is the fallback.
  EXPECT_EQ(alphabet_seen({.length = 128, .avoid_ambiguous = true}), "abcdefghijklmnopqrstuvwxyz");
}

TEST(Generator, PutsEveryClassSomewhere) {
  std::set<size_t> first_digit_at;
  for (int i = 0; i < 2000; ++i) {
    const SecretText password = generator::generate({8, true, true, true, true, true});
    // A password without a digit would add npos and fail the comparison.
    first_digit_at.insert(password.view().find_first_of("23456789"));
  }
  EXPECT_EQ(first_digit_at, (std::set<size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
}  // namespace tindrell::test
