/*
 * Scores how well a saved address fits the page that is open, from the same origin through the
 * same host and the same registrable domain down to no match.
 */
#include "qx-model/site.h"

#include <gtest/gtest.h>

namespace tindrell::test {
namespace {

TEST(SameSite, ScoresASavedAddressAgainstAPage) {
  using enum SiteMatch;
  // A saved address without a scheme counts as https, so Example.com equals port 443. An http
  // address still fits the https page, but an https one is not offered on http. Hosts under co.uk
  // or github.io belong to different owners and do not match.
  const std::tuple<const char*, const char*, SiteMatch> cases[] = {
      {" Example.com/login ", "https://example.com:443", Origin},
      {"https://example.com:8443", "https://example.com", Host},
      {"http://example.com", "https://example.com", Host},
      {"https://example.com", "http://example.com", None},
      {"www.example.co.uk", "https://shop.example.co.uk", Domain},
      {"www.corp.unlisted", "https://corp.unlisted", Domain},
      {"example.com", "https://notexample.com", None},
      {"example.com", "https://example.com.evil.com", None},
      {"a.co.uk", "https://b.co.uk", None},
      {"a.co.uk.", "https://b.co.uk.", None},
      {"a.github.io", "https://b.github.io", None},
      {"github.io", "https://b.github.io", None},
      {"10.0.0.1", "https://10.0.0.1", Origin},
      {"10.0.0.1", "https://11.0.0.1", None},
      {"intranet", "https://www.intranet", None},
      {"example.com/?next=https://example.com", "https://example.com", None},
      {"file:///a", "file:///a", None},
  };
  for (const auto& [saved, page, match] : cases) {
    EXPECT_EQ(same_site(saved, page), match) << saved << " on " << page;
  }
}

}  // namespace
}  // namespace tindrell::test
