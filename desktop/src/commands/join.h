#pragma once

#include "desktop/src/app.h"
#include "qx-ffi/onboarding/approval.h"
#include "qx-ffi/onboarding/pending_setup.h"

// The commands of a join by code, on the computer that joins and on the one that approves it.

namespace tindrell::desktop {

struct JoinStarted {
  SecretText qr_svg;
  SecretText qr_text;
  int64_t expires_at = 0;

  static constexpr auto json_record() {
    return json::record("JoinStarted", json::member("qr_svg", &JoinStarted::qr_svg),
                        json::member("qr_text", &JoinStarted::qr_text),
                        json::member("expires_at", &JoinStarted::expires_at));
  }
};

struct JoinStatus {
  /// The digits to compare, once a device has answered.
  std::optional<std::string> code;
  /// Set when the join is done and `finish_setup` can follow.
  std::optional<SetupInfo> setup;

  static constexpr auto json_record() {
    return json::record("JoinStatus", json::member("code", &JoinStatus::code),
                        json::member("setup", &JoinStatus::setup));
  }
};

Result<JoinStarted> join_start(App& app, std::string_view server_url);
Result<JoinStatus> join_poll(App& app);

/// Ends a join on either side. The rendezvous is left to expire.
void join_cancel(App& app);

Result<JoinRequest> approve_join(App& app, std::string_view join_code);
Result<void> send_join(App& app);

}  // namespace tindrell::desktop
