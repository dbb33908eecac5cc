/*
 * Checks that Version::parse and the comparison operators follow semantic versioning precedence,
 * and that malformed text is refused.
 */
#include "desktop/src/updates/version.h"

#include <gtest/gtest.h>

namespace tindrell::desktop {
namespace {

TEST(Version, IsOrderedByPrecedence) {
  // Numeric identifiers compare as numbers, so 1.0.0-2 precedes 1.0.0-10, and they rank below
  // words such as alpha.
  const std::array ascending{"0.9.99",        "1.0.0-2",          "1.0.0-10",      "1.0.0-alpha",
                             "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",    "1.0.0-beta.2",
                             "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",         "1.2.2",
                             "1.2.10",        "1.10.0",           "2.0.0-x-y+b-1", "10.0.0"};
  for (size_t i = 0; i < ascending.size(); ++i) {
    for (size_t j = 0; j < ascending.size(); ++j) {
      // Comparing the indexes covers both directions, and equality where i == j.
      EXPECT_EQ(Version::parse(ascending[i]).value() <=> Version::parse(ascending[j]).value(),
                i <=> j)
          << ascending[i] << " and " << ascending[j];
    }
  }
  // Build metadata takes no part in equality.
  EXPECT_EQ(Version::parse("1.2.2+build.007"), Version::parse("1.2.2").value());
}

TEST(Version, IsReadStrictly) {
  // The last entry is 2^64, one more than a 64-bit number holds.
  for (const char* bad : {"", "1.2", "1.2.3.4", "v1.2.3", "1.2.3 ", "01.2.3", "1..3", "1.2.-3",
                          "1.2.3-", "1.2.3-a..b", "1.2.3-01", "1.2.3+", "1.2.3+a+b", "1.2.3-a\tb",
                          "18446744073709551616.0.0"}) {
    EXPECT_FALSE(Version::parse(bad)) << bad;
  }
}

}  // namespace
}  // namespace tindrell::desktop
