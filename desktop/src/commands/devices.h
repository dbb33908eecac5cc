#pragma once

#include "desktop/src/app.h"
#include "desktop/src/sync/run.h"

// The commands that hand the account to further devices, and look after those that have it.

namespace tindrell::desktop {

/// The Emergency Kit's setup code as an image. It has no ticket, so it never expires.
Result<SecretText> kit_qr(App& app);

struct DeviceInvitation {
  SecretText qr_svg;
  uint64_t expires_at = 0;

  static constexpr auto json_record() {
    return json::record("DeviceInvitation", json::member("qr_svg", &DeviceInvitation::qr_svg),
                        json::member("expires_at", &DeviceInvitation::expires_at));
  }
};

/// A setup code with a fresh ticket. The ticket of an earlier call is withdrawn first.
Result<DeviceInvitation> add_device(App& app);
void cancel_add_device(App& app);

Result<std::vector<DeviceRow>> list_devices(App& app);
Result<void> approve_device(App& app, std::string_view device_id);
Result<void> revoke_device(App& app, std::string_view device_id);

}  // namespace tindrell::desktop
