/*
 * Runs both ends of a join by code. The joining computer calls `join_start`, then `join_poll`
 * until a setup arrives for `finish_setup`; the approving one calls `approve_join`, then
 * `send_join`.
 */
#include "desktop/src/commands/join.h"

#include "desktop/src/commands/setup.h"
#include "desktop/src/error_sentence.h"
#include "desktop/src/qr/svg.h"
#include "qx-ffi/onboarding/join.h"

namespace tindrell::desktop {

Result<JoinStarted> join_start(App& app, std::string_view server_url) {
  TRY(require_available(*app.sync));
  const std::string url = tidy_server_url(server_url);
  JoinOffer offer = TRY(with_sentence(start_join(*app.vault, url)));
  // Reached only once an offer exists, so a failed start leaves the status alone. Pins of an
  // earlier server do not carry over.
  publish_status(*app.sync, [&url](SyncStatus& status) {
    status.server_url = url;
    status.pins.clear();
  });
  // Must come before the next line, which moves the join code away.
  SecretText image = TRY(render_qr_svg(offer.join_code));
  return JoinStarted{std::move(image), std::move(offer.join_code), offer.expires_at};
}

Result<JoinStatus> join_poll(App& app) {
  JoinProgress progress = TRY(with_sentence(poll_join(*app.vault)));
  JoinStatus status{.code = std::move(progress.code)};
  if (progress.setup) status.setup = accept_setup(*app.sync, *std::move(progress.setup));
  return status;
}

void join_cancel(App& app) {
  cancel_join(*app.vault);
}

Result<JoinRequest> approve_join(App& app, std::string_view join_code) {
  return with_sentence(begin_approval(*app.vault, join_code));
}

Result<void> send_join(App& app) {
  return with_sentence(complete_approval(*app.vault));
}

}  // namespace tindrell::desktop
