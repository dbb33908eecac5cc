/*
 * Brings this computer into an existing account. A code from text, a file or a join becomes the
 * pending setup in `SyncState`, and `finish_setup` signs in with it and the master password.
 * Success stores the Secret Key, clears the pending setup and syncs.
 */
#include "desktop/src/commands/setup.h"

#include "desktop/src/error_sentence.h"
#include "desktop/src/qr/setup_file.h"
#include "desktop/src/secret_key_file.h"
#include "desktop/src/sync/run.h"

namespace tindrell::desktop {

SetupInfo accept_setup(SyncState& sync, PendingSetup setup) {
  // Taken before the move on the next line empties `setup`.
  SetupInfo info = setup_info_of(setup);
  *sync.pending_setup.lock() = std::move(setup);
  return info;
}

Result<SetupInfo> setup_from_text(App& app, std::string_view text) {
  return accept_setup(*app.sync, TRY(with_sentence(parse_setup_text(text))));
}

Result<SetupInfo> setup_from_file(App& app, ByteView file) {
  const std::vector<SecretText> texts =
      TRY(as_text(read_setup_file(app.file_reader, file, app.tasks.stop_token())));
  for (const std::string_view text : texts) {
    // The first text with the prefix decides. If it does not parse, its error is returned and
    // later texts are not tried.
    if (text.starts_with(kSetupCodePrefix)) return setup_from_text(app, text);
  }
  return fail(
      "No Tindrell setup code was found in this file. Try a sharper photo, or paste the code.");
}

void clear_setup(App& app) {
  app.sync->pending_setup.lock()->reset();
}

Result<SetupOutcome> finish_setup(App& app, std::string_view master_password) {
  const Activity activity(app);
  SyncState& sync = *app.sync;
  TRY(require_available(sync));
  // Copies the setup and releases the lock at once, so the sign-in below does not hold it.
  const std::optional<PendingSetup> setup = *sync.pending_setup.lock();
  if (!setup) return fail("Scan or paste a setup code first.");

  const CoreResult<Login> login = sign_in_with_setup(sync.core, *setup, master_password);
  // Even a failed sign-in may have given this device a new key.
  const std::optional<std::string> fingerprint = current_fingerprint(sync.core);
  publish_status(sync, [&](SyncStatus& status) { status.device_fingerprint = fingerprint; });
  // A sign-in error returns only here, after the fingerprint has been published.
  const bool must_wait = TRY(with_sentence(login)) == Login::PendingApproval;

  publish_status(sync, [&](SyncStatus& status) {
    status.server_url = setup->server_url;
    status.pins = setup->pins;
    status.pending_approval = must_wait;
  });
  // Returns before the setup is cleared, so a later call can sign in with the same code.
  if (must_wait) return SetupOutcome::PendingApproval;

  write_secret_key_file(app, setup->secret_key);
  clear_setup(app);
  std::ignore = run_sync(sync);  // The status tells of a failure.
  return SetupOutcome::Ok;
}

}  // namespace tindrell::desktop
