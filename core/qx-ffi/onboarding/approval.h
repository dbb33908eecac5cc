#pragma once

#include "qx-ffi/core.h"

// A join by code, on the device that has the account. join.h shows the whole exchange.

namespace tindrell {

/// What the user checks before approving.
struct JoinRequest {
  /// The six digits that the joining device must show as well.
  std::string code;
  std::string device_name;
  /// The display name, such as "macOS".
  std::string platform;
  std::string key_fingerprint;

  static constexpr auto json_record() {
    return json::record("JoinRequest", json::member("code", &JoinRequest::code),
                        json::member("device_name", &JoinRequest::device_name),
                        json::member("platform", &JoinRequest::platform),
                        json::member("key_fingerprint", &JoinRequest::key_fingerprint));
  }
};

/// Answers a join code, but gives nothing away yet. Only a success replaces an earlier approval.
CoreResult<JoinRequest> begin_approval(Core& core, std::string_view join_code);

/// Sends the joining device a setup code with a ticket that it alone can use. The approval is used
/// up whether or not this succeeds.
CoreResult<void> complete_approval(Core& core);

}  // namespace tindrell
