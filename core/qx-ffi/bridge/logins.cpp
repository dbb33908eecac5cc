/*
 * Finds the vault's items that fit a page, and makes new login items. match_logins needs an
 * unlocked vault, rates each item with best_fit, keeps those that fit at all, and drops the
 * ratings once they have set the order.
 */
#include "qx-ffi/bridge/logins.h"

#include "qx-model/site.h"

namespace tindrell {
namespace {

struct MatchedLogin {
  SiteMatch fit;
  Item item;
};

// The best of an item's addresses decides. Addresses that don't parse are skipped, so an item
// without a usable one stays at None and is left out. This relies on SiteMatch values rising with
// closeness.
SiteMatch best_fit(const Item& item, const Url& page) {
  SiteMatch best = SiteMatch::None;
  for (const std::string& address : item.urls) {
    const std::optional<Url> saved = parse_url_lenient(address);
    if (saved) best = std::max(best, same_site(*saved, page));
  }
  return best;
}

}  // namespace

CoreResult<std::vector<Item>> match_logins(Core& core, const Url& page, Unreadable unreadable) {
  const UnlockedView vault = TRY(core.unlocked());
  std::vector<MatchedLogin> matches;
  const auto keep_if_fitting = [&](Item&& item) {
    const SiteMatch fit = best_fit(item, page);
    if (fit != SiteMatch::None) matches.push_back({fit, std::move(item)});
  };
  TRY(core.for_each_item(vault, keep_if_fitting, unreadable));
  std::ranges::stable_sort(matches, [](const MatchedLogin& a, const MatchedLogin& b) {
    // Titles compare byte by byte, so "Zoo" comes before "apple". Equal ones keep the vault's
    // order.
    return a.fit != b.fit ? a.fit > b.fit : a.item.title < b.item.title;
  });

  std::vector<Item> logins;
  logins.reserve(matches.size());
  for (MatchedLogin& match : matches) logins.push_back(std::move(match.item));
  return logins;
}

Item new_login_item(std::string title, std::string url, int64_t now) {
  return {.id = Uuid::random(),
          .title = std::move(title),
          .urls = {std::move(url)},
          .created_at = now,
          .modified_at = now};
}

}  // namespace tindrell
