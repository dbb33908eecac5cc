/*
 * Stores the theme settings in the primary vault as an item that looks like a secure note. The
 * item's id is computed from the account's, so each device finds the same item without being told
 * where it is. Reading gives empty settings when there is no item, and writing changes only the
 * settings of an item that exists.
 */
#include "qx-base/text.h"
#include "qx-crypto/hash.h"
#include "qx-ffi/core.h"

namespace tindrell {
namespace {

constexpr size_t kMaxThemeSize = 32;
constexpr std::string_view kTitle = "Tindrell settings";
constexpr std::string_view kNotes =
    "Tindrell keeps the settings that sync between your devices here, such as your colour theme. "
    "Newer versions of the app hide this note. Deleting it only resets those settings.";

// Accepts "solar-2", but not "Solar" or "solar_2".
bool is_theme(std::string_view name) {
  return !name.empty() && name.size() <= kMaxThemeSize && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '-';
  });
}

bool is_appearance(std::string_view name) {
  return name == "dark" || name == "light" || name == "system";
}

AppTheme theme_of(const std::optional<Item>& item) {
  if (!item || !item->app_settings) return {};
  return {item->app_settings->theme, item->app_settings->appearance};
}

// Applied only to a new item, so a title or note that the user has edited is kept.
Item as_settings_note(Item item) {
  item.kind = ItemKind::SecureNote;
  item.title = kTitle;
  item.notes.emplace(kNotes);
  return item;
}

}  // namespace

Uuid app_settings_item_id(const Uuid& account_id) {
  // The label separates this hash from other uses of the account id. With another label, devices
  // would look for a different item and miss the stored settings.
  const auto digest = sha256(concat({bytes_of("tindrell/app-settings/v1"), account_id.bytes}));
  return Uuid::version4(*to_fixed<ByteArray<16>>(ByteView(digest).first<16>()));
}

CoreResult<AppTheme> Core::app_theme() {
  const UnlockedView vault = TRY(unlocked());
  return theme_of(TRY(load_item(vault, app_settings_item_id(vault.account.account_id))));
}

CoreResult<void> Core::set_app_theme(const AppTheme& wanted) {
  if (wanted.theme && !is_theme(*wanted.theme)) return fail(CoreError::invalid("theme"));
  if (wanted.appearance && !is_appearance(*wanted.appearance)) {
    return fail(CoreError::invalid("appearance"));
  }
  const UnlockedView vault = TRY(unlocked());
  const Uuid id = app_settings_item_id(vault.account.account_id);

  return store_->transaction([&]() -> CoreResult<void> {
    const std::optional<ItemRow> row = TRY(store_->item_get(vault.account.primary_vault, id));
    // Setting what is already stored ends here, without a change to the item. The comparison
    // shares a transaction with the write.
    if (row && theme_of(TRY(open_item_row(vault, row->record))) == wanted) return {};
    return change_item(vault, id, [&](std::optional<Item> stored) {
      Item item = stored ? *std::move(stored) : as_settings_note(new_item());
      AppSettings& settings = item.app_settings ? *item.app_settings : item.app_settings.emplace();
      // An absent value is assigned too, and so clears the stored one.
      settings.theme = wanted.theme;
      settings.appearance = wanted.appearance;
      return item;
    });
  });
}

}  // namespace tindrell
