/*
 * Converts between the vault's `ItemView` and the records that the page exchanges. Both functions
 * take their argument by value and move the secrets out of it, so a caller that moves its record
 * in makes no copies of them.
 */
#include "desktop/src/commands/item_records.h"

#include "qx-base/text.h"
#include "qx-model/providers.h"

namespace tindrell::desktop {

ShownItem shown_item(ItemView item) {
  ShownItem shown{.id = std::move(item.id),
                  .title = std::move(item.title),
                  .username = std::move(item.username),
                  .password = std::move(item.password),
                  .urls = std::move(item.urls),
                  .totp = std::move(item.totp),
                  .notes = std::move(item.notes),
                  .tags = std::move(item.tags)};
  if (const auto& sign_in = item.sign_in_with) {
    shown.sign_in_with = {sign_in->provider, provider_name(sign_in->provider), sign_in->account};
  }
  return shown;
}

ItemView new_item_view(NewLogin login) {
  ItemView item{.title = std::move(login.title),
                .urls = std::move(login.urls),
                .username = std::move(login.username),
                .password = std::move(login.password)};
  if (login.tags) item.tags = *std::move(login.tags);
  // White space only decides whether there is a value; one that passes is stored untrimmed.
  if (login.totp && !trim(*login.totp).empty()) item.totp = std::move(login.totp);
  if (const auto& sign_in = login.sign_in_with) {
    // The page's `provider_name` is dropped here; `shown_item` looks it up afresh.
    item.sign_in_with = {sign_in->provider, sign_in->account};
  }
  return item;
}

}  // namespace tindrell::desktop
