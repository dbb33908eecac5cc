#pragma once

#include "qx-model/item.h"

namespace tindrell {

/// The members of an item that a person sees and edits. Saving one keeps the others.
struct ItemView {
  std::string id;  ///< Empty for a new item.
  std::string title;
  std::vector<std::string> urls;
  std::vector<std::string> tags;
  std::optional<std::string> username;
  std::optional<SecretText> password;
  std::optional<SecretText> totp;
  std::optional<SecretText> notes;
  std::optional<SignInWith> sign_in_with;
  int64_t modified_at = 0;  ///< Ignored when saving.
  bool favorite = false;
  ItemKind kind = ItemKind::Login;
};

/// As items hold it: trimmed, cut to length, the provider in lower case. None without a provider.
std::optional<SignInWith> normal_sign_in(const std::optional<SignInWith>& given);

ItemView item_view(const Item& item);

/// Puts the view's members into the item, with its tags and its provider in normal form.
void apply_view(Item& item, ItemView view);

/// A row of the item list. Holds no secret.
struct ItemSummary {
  std::string id;
  std::string title;
  std::optional<std::string> username;
  std::vector<std::string> urls;
  bool favorite = false;
  bool has_totp = false;
  std::vector<std::string> tags;
  ItemKind kind = ItemKind::Login;
  std::optional<SignInWith> sign_in_with;

  /// As the page gets it.
  static constexpr auto json_record() {
    using json::member;
    return json::record(
        "ItemSummary", member("id", &ItemSummary::id), member("title", &ItemSummary::title),
        member("username", &ItemSummary::username), member("urls", &ItemSummary::urls),
        member("favorite", &ItemSummary::favorite), member("has_totp", &ItemSummary::has_totp),
        member("tags", &ItemSummary::tags));
  }
};

ItemSummary summarize_item(Item item);

}  // namespace tindrell
