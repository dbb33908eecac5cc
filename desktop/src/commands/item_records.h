/*
 * Defines the JSON records in which items travel: `ShownItem` goes out to the page and `NewLogin`
 * comes in from it, with `SignInView` used by both. The two functions at the end convert them from
 * and to the vault's own `ItemView`.
 */
#pragma once

#include "qx-ffi/item_view.h"

// Items as they travel to and from the page.

namespace tindrell::desktop {

struct SignInView {
  std::string provider;
  /// For display only; ignored when the page sends it.
  std::string provider_name;
  std::optional<std::string> account;

  static constexpr auto json_record() {
    // The default on `provider_name` lets the page leave that field out of a `NewLogin`.
    return json::record("SignInView", json::member("provider", &SignInView::provider),
                        json::member("provider_name", &SignInView::provider_name).or_default(),
                        json::member("account", &SignInView::account));
  }
};

/// The part of an `ItemView` that the page shows.
struct ShownItem {
  std::string id;
  std::string title;
  std::optional<std::string> username;
  std::optional<SecretText> password;
  std::vector<std::string> urls;
  std::optional<SecretText> totp;
  std::optional<SecretText> notes;
  std::vector<std::string> tags;
  std::optional<SignInView> sign_in_with;

  static constexpr auto json_record() {
    using json::member;
    // The record is named "ItemView", unlike the struct, so renaming the C++ type does not change
    // the name given here.
    return json::record(
        "ItemView", member("id", &ShownItem::id), member("title", &ShownItem::title),
        member("username", &ShownItem::username), member("password", &ShownItem::password),
        member("urls", &ShownItem::urls), member("totp", &ShownItem::totp),
        member("notes", &ShownItem::notes), member("tags", &ShownItem::tags),
        member("sign_in_with", &ShownItem::sign_in_with));
  }
};

// What the page sends to save a login. It carries no id, because saving gives one, and no notes.
struct NewLogin {
  std::string title;
  std::optional<std::string> username;
  std::optional<SecretText> password;
  std::vector<std::string> urls;
  std::optional<SecretText> totp;
  // When absent, the new item keeps the tags that a fresh `ItemView` starts with.
  std::optional<std::vector<std::string>> tags;
  std::optional<SignInView> sign_in_with;

  static constexpr auto json_record() {
    using json::member;
    return json::record("NewLogin", member("title", &NewLogin::title),
                        member("username", &NewLogin::username),
                        member("password", &NewLogin::password), member("urls", &NewLogin::urls),
                        member("totp", &NewLogin::totp), member("tags", &NewLogin::tags),
                        member("sign_in_with", &NewLogin::sign_in_with));
  }
};

// Empties the item it is given, so pass it with `std::move` when it is no longer needed.
ShownItem shown_item(ItemView item);

/// A one-time-code value of nothing but white space counts as none.
ItemView new_item_view(NewLogin login);

}  // namespace tindrell::desktop
