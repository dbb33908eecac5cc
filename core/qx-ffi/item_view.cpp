/*
 * Converts between the stored item and the view that callers edit, and cuts an item down to a
 * summary for lists. Tags and the sign-in provider are normalised on the way in, by `apply_view`,
 * and copied unchanged on the way out.
 */
#include "qx-ffi/item_view.h"

#include <fmt/format.h>

#include <set>

#include "qx-base/text.h"
#include "qx-base/unicode.h"

namespace tindrell {
namespace {

constexpr size_t kMaxTags = 32;
constexpr size_t kMaxTagChars = 64;
constexpr size_t kMaxProviderChars = 32;
constexpr size_t kMaxAccountChars = 256;

std::string normal_tag(std::string_view tag) {
  // Only leading signs go: "##c#" becomes "c#". Upper and lower case stay as typed.
  tag = trim(tag);
  while (tag.starts_with('#')) tag.remove_prefix(1);
  return truncate_chars(fmt::to_string(fmt::join(split_white_space(tag), " ")), kMaxTagChars);
}

std::vector<std::string> normal_tags(const std::vector<std::string>& given) {
  std::vector<std::string> tags;
  std::set<std::string> seen;
  for (const std::string& each : given) {
    std::string tag = normal_tag(each);
    // Compares in lower case but keeps the first spelling: "Work" and "#work" leave just "Work".
    if (!tag.empty() && seen.insert(to_lower(tag)).second) tags.push_back(std::move(tag));
    // Tags beyond the limit are dropped without an error. Empty and repeated ones do not count
    // towards it.
    if (tags.size() == kMaxTags) break;
  }
  return tags;
}

}  // namespace

std::optional<SignInWith> normal_sign_in(const std::optional<SignInWith>& given) {
  if (!given) return std::nullopt;
  SignInWith normal{truncate_chars(to_lower(trim(given->provider)), kMaxProviderChars)};
  // Without a provider the account is dropped as well.
  if (normal.provider.empty()) return std::nullopt;
  std::string account = truncate_chars(trim(given->account.value_or("")), kMaxAccountChars);
  // A blank account is stored as none, so that absence has one form.
  if (!account.empty()) normal.account = std::move(account);
  return normal;
}

ItemView item_view(const Item& item) {
  return {.id = to_string(item.id),
          .title = item.title,
          .urls = item.urls,
          .tags = item.tags,
          .username = item.username,
          .password = item.password,
          .totp = item.totp,
          .notes = item.notes,
          .sign_in_with = item.sign_in_with,
          .modified_at = item.modified_at,
          .favorite = item.favorite,
          .kind = item.kind};
}

// Overwrites every field listed here, so a value left empty in the view is emptied in the item.
// The view's `id` and `modified_at` are ignored; `change_item` sets both.
void apply_view(Item& item, ItemView view) {
  item.title = std::move(view.title);
  item.urls = std::move(view.urls);
  item.tags = normal_tags(view.tags);
  item.username = std::move(view.username);
  item.password = std::move(view.password);
  item.totp = std::move(view.totp);
  item.notes = std::move(view.notes);
  item.sign_in_with = normal_sign_in(view.sign_in_with);
  item.favorite = view.favorite;
  item.kind = view.kind;
}

// Leaves out the password and the notes, and tells only whether there is a TOTP secret. Taking the
// item by value lets a caller that is done with it move the strings through.
ItemSummary summarize_item(Item item) {
  return {.id = to_string(item.id),
          .title = std::move(item.title),
          .username = std::move(item.username),
          .urls = std::move(item.urls),
          .favorite = item.favorite,
          .has_totp = item.totp.has_value(),
          .tags = std::move(item.tags),
          .kind = item.kind,
          .sign_in_with = std::move(item.sign_in_with)};
}

}  // namespace tindrell
