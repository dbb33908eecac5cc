/*
 * Holds the data of a vault item and, beside each struct, the field list that drives its JSON
 * form. An `Item` owns its passkeys, provider login and app settings by value, so one read or
 * write covers the whole tree. `Item` and `AppSettings` gather the members that they have no field
 * for in `extra`.
 */
#pragma once

#include "qx-base/json.h"

// The plaintext of a vault item. Its secrets are of wiping types, and members that only a later
// version knows survive a read and a write by this one.

namespace tindrell {

// The order must match `json_names`: the codec casts a position in that list to the enum, so
// "secure_note" at index 1 becomes `SecureNote`.
enum class ItemKind { Login, SecureNote, Card, Identity };

constexpr auto json_names(ItemKind /*tag*/) {
  return std::array{"login", "secure_note", "card", "identity"};
}

/// Also reads the form {"login":null}.
template <>
struct json::Codec<ItemKind> : json::ByName<ItemKind> {
  // Only reading is replaced. An object must have exactly one member, named after a kind and with
  // the value null.
  static Parsed<void> read(Reader& in, ItemKind& kind);
};

// Made by `generate_passkey` and used by `sign_assertion`, which decodes `private_key` as PKCS #8.
struct Passkey {
  SecretBytes credential_id;
  SecretText rp_id;
  SecretBytes user_handle;
  SecretText user_name;
  SecretBytes private_key;
  // Starts at 0, and signing sends it without raising it.
  uint32_t sign_count = 0;
  int64_t created_at = 0;

  static constexpr auto json_record() {
    using json::member;
    using Numbers = json::ArrayOf<json::Codec<uint8_t>>;
    // `Numbers` turns the byte fields into JSON arrays, so the bytes 1 and 255 become [1,255].
    return json::record(
        "Passkey",  //
        member<Numbers>("credential_id", &Passkey::credential_id), member("rp_id", &Passkey::rp_id),
        member<Numbers>("user_handle", &Passkey::user_handle),
        member("user_name", &Passkey::user_name),
        member<Numbers>("private_key", &Passkey::private_key),
        member("sign_count", &Passkey::sign_count), member("created_at", &Passkey::created_at));
  }
};

/// A login that goes through an identity provider instead of a password.
struct SignInWith {
  // The id, such as "github"; `provider_name` turns it into the name to display.
  std::string provider;
  std::optional<std::string> account;

  bool operator==(const SignInWith&) const = default;

  static constexpr auto json_record() {
    return json::record("SignInWith", json::member("provider", &SignInWith::provider),
                        json::member("account", &SignInWith::account).omit_empty());
  }
};

struct AppSettings {
  std::optional<std::string> theme;
  std::optional<std::string> appearance;
  json::UnknownMembers extra;

  static constexpr auto json_record() {
    return json::record("AppSettings", json::member("theme", &AppSettings::theme).omit_empty(),
                        json::member("appearance", &AppSettings::appearance).omit_empty())
        .keeping(&AppSettings::extra);
  }
};

// One struct and one field list serve all kinds; `kind` does not limit which of the fields may be
// set.
struct Item {
  Uuid id;
  ItemKind kind = ItemKind::Login;
  std::string title;
  std::optional<std::string> username;
  std::optional<SecretText> password;
  std::vector<std::string> urls;
  std::optional<SecretText> totp;
  std::optional<SecretText> notes;
  std::vector<Passkey> passkeys;
  std::vector<std::string> tags;
  bool favorite = false;
  std::vector<std::string> android_apps;
  std::optional<SignInWith> sign_in_with;
  std::optional<AppSettings> app_settings;
  int64_t created_at = 0;
  int64_t modified_at = 0;
  /// Counts the item's versions. Being sealed, it exposes a server that replays an old one.
  uint64_t seq = 0;
  json::UnknownMembers extra;

  static json::Parsed<Item> deserialize(std::string_view text);
  // The JSON holds the password and private keys in the clear, hence the wiping type of the
  // result.
  SecretText serialize() const;

  static constexpr auto json_record() {
    using json::member;
    // The strings are the stored format. A C++ member can be renamed freely, but with a changed
    // string the value in items already saved no longer reaches its field.
    return json::record(
               "Item", member("id", &Item::id), member("kind", &Item::kind),
               member("title", &Item::title), member("username", &Item::username),
               member("password", &Item::password), member("urls", &Item::urls).or_default(),
               member("totp", &Item::totp), member("notes", &Item::notes),
               member("passkeys", &Item::passkeys).or_default(),
               member("tags", &Item::tags).or_default(),
               member("favorite", &Item::favorite).or_default(),
               member("android_apps", &Item::android_apps).or_default(),
               member("sign_in_with", &Item::sign_in_with).omit_empty(),
               member("app_settings", &Item::app_settings).omit_empty(),
               member("created_at", &Item::created_at), member("modified_at", &Item::modified_at),
               member("seq", &Item::seq).or_default())
        .keeping(&Item::extra);
  }
};

}  // namespace tindrell
