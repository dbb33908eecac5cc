#pragma once

#include "qx-base/json.h"
#include "qx-ffi/sync/session.h"
#include "qx-sync/onboarding/codes.h"

namespace tindrell {

/// A setup code that has been accepted and waits for the master password.
using PendingSetup = SetupCode;

/// What the page may know of a pending setup.
struct SetupInfo {
  std::string server_url;
  std::string server_host;
  Uuid account_id;
  /// Whether the code carries a ticket, so that no other device has to approve this one.
  bool preapproved = false;

  static constexpr auto json_record() {
    return json::record("SetupInfo", json::member("server_url", &SetupInfo::server_url),
                        json::member("server_host", &SetupInfo::server_host),
                        json::member("account_id", &SetupInfo::account_id),
                        json::member("preapproved", &SetupInfo::preapproved));
  }
};

CoreResult<PendingSetup> parse_setup_text(std::string_view text);
SetupInfo setup_info_of(const PendingSetup& setup);

/// Points the core at the code's server and signs in to its account. Refused on a device that
/// holds another account.
CoreResult<Login> sign_in_with_setup(Core& core, const PendingSetup& setup,
                                     std::string_view master_password);

}  // namespace tindrell
