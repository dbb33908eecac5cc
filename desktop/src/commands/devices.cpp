/*
 * Issues setup codes as QR images and manages the account's devices. One pending ticket is
 * remembered in the sync state, where adding again or cancelling finds it to withdraw.
 */
#include "desktop/src/commands/devices.h"

#include "desktop/src/enrollment_ticket.h"
#include "desktop/src/error_sentence.h"
#include "desktop/src/qr/svg.h"
#include "qx-ffi/onboarding/setup_material.h"
#include "qx-ffi/sync/devices.h"

namespace tindrell::desktop {

Result<SecretText> kit_qr(App& app) {
  return render_qr_svg(TRY(with_sentence(kit_setup_code(*app.vault))));
}

Result<DeviceInvitation> add_device(App& app) {
  revoke_enrollment_ticket(*app.sync);
  const TicketedCode issued = TRY(with_sentence(ticketed_setup_code(*app.vault)));
  *app.sync->pending_ticket.lock() = issued.ticket_id;
  // The ticket is noted before this step, so it can still be withdrawn if drawing the image fails.
  SecretText image = TRY(render_qr_svg(issued.setup_code));
  return DeviceInvitation{std::move(image), issued.expires_at};
}

void cancel_add_device(App& app) {
  revoke_enrollment_ticket(*app.sync);
}

Result<std::vector<DeviceRow>> list_devices(App& app) {
  return refresh_devices(*app.sync);
}

Result<void> approve_device(App& app, std::string_view device_id) {
  // Qualified, because the plain name would find this command itself.
  TRY(with_sentence(tindrell::approve_device(*app.vault, device_id)));
  TRY(refresh_devices(*app.sync));
  return {};
}

Result<void> revoke_device(App& app, std::string_view device_id) {
  TRY(with_sentence(delete_device(*app.vault, device_id)));
  // Brings the device list up to date after the removal; the rows it returns are not needed here.
  TRY(refresh_devices(*app.sync));
  return {};
}

}  // namespace tindrell::desktop
