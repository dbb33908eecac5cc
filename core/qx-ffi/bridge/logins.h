#pragma once

#include "qx-base/url.h"
#include "qx-ffi/core.h"

namespace tindrell {

/// The items that `page` may be given: the closest fit first, then by title. Every call opens the
/// whole vault, because an index would tell in the clear where the user has accounts.
CoreResult<std::vector<Item>> match_logins(Core& core, const Url& page,
                                           Unreadable unreadable = Unreadable::Fail);

Item new_login_item(std::string title, std::string url, int64_t now);

}  // namespace tindrell
