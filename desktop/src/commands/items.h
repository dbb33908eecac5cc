#pragma once

#include "desktop/src/app.h"
#include "desktop/src/commands/item_records.h"
#include "qx-model/providers.h"

// The commands on what the vault holds. Each change wakes the background sync.

namespace tindrell::desktop {

CoreResult<std::vector<ItemSummary>> list_items(App& app);
CoreResult<ShownItem> get_item(App& app, std::string_view id);
/// Gives the new item's id.
CoreResult<std::string> save_item(App& app, NewLogin login);
CoreResult<void> set_tags(App& app, std::string_view id, std::vector<std::string> tags);
CoreResult<void> delete_item(App& app, std::string_view id);

/// The code that is due now; none for an item without one-time codes.
CoreResult<std::optional<TotpCode>> totp(App& app, std::string_view id);

CoreResult<AppTheme> app_theme(App& app);
CoreResult<void> set_app_theme(App& app, std::optional<std::string> theme,
                               std::optional<std::string> appearance);

// These two need no vault.
SecretText generate_password(App& app, uint32_t length);
std::vector<SignInProvider> sign_in_providers(App& app);

}  // namespace tindrell::desktop
