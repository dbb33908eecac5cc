/*
 * Serves the page's requests on the vault's items, one-time codes and theme. Reads return the
 * vault's answer directly, while changes go through `synced`, which wakes the background sync on
 * success. A caller gets the outcome of the local change and does not wait for the server.
 */
#include "desktop/src/commands/items.h"

#include "qx-model/generator.h"

namespace tindrell::desktop {
namespace {

/// Passes on the outcome of a change, and has a successful one synced.
template <class T>
CoreResult<T> synced(App& app, CoreResult<T> outcome) {
  // A failed change has nothing to send, so the sync is left alone.
  if (outcome) wake_sync(*app.sync);
  return outcome;
}

}  // namespace

CoreResult<std::vector<ItemSummary>> list_items(App& app) {
  return app.vault->list_items();
}

CoreResult<ShownItem> get_item(App& app, std::string_view id) {
  return shown_item(TRY(app.vault->get_item(id)));
}

CoreResult<std::string> save_item(App& app, NewLogin login) {
  return synced(app, app.vault->save_item(new_item_view(std::move(login))));
}

CoreResult<void> set_tags(App& app, std::string_view id, std::vector<std::string> tags) {
  // Replaces the whole list: an item tagged "a" and "b" that is given "c" ends with "c" alone. The
  // tags are copied, so the callback does not use them up.
  return synced(app, app.vault->edit_item(id, [&tags](ItemView& item) { item.tags = tags; }));
}

CoreResult<void> delete_item(App& app, std::string_view id) {
  return synced(app, app.vault->delete_item(id));
}

CoreResult<std::optional<TotpCode>> totp(App& app, std::string_view id) {
  const ItemView item = TRY(app.vault->get_item(id));
  // An item without a one-time-code value is a success with no code; a value from which no code
  // can be made is an error.
  if (!item.totp) return std::nullopt;
  return TRY(totp_code(*item.totp, app.clock.unix_now()));
}

CoreResult<AppTheme> app_theme(App& app) {
  return app.vault->app_theme();
}

CoreResult<void> set_app_theme(App& app, std::optional<std::string> theme,
                               std::optional<std::string> appearance) {
  return synced(app, app.vault->set_app_theme({std::move(theme), std::move(appearance)}));
}

SecretText generate_password(App& /*app*/, uint32_t length) {
  return generator::generate({.length = length,
                              .lower = true,
                              .upper = true,
                              .digits = true,
                              .symbols = true,
                              .avoid_ambiguous = true});
}

std::vector<SignInProvider> sign_in_providers(App& /*app*/) {
  return sign_in_provider_list();
}

}  // namespace tindrell::desktop
