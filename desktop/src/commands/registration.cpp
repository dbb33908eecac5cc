/*
 * Puts an account on a sync server, for a new vault in `create_account` or an existing one in
 * `register_server`. The first checks the email, the server settings and the server's admission
 * rules before it creates anything, because the vault stays even if registration is then refused.
 * `configure_server` changes the settings and `restore_server` takes such a change back.
 */
#include "desktop/src/commands/registration.h"

#include "desktop/src/error_sentence.h"
#include "desktop/src/secret_key_file.h"
#include "desktop/src/sync/run.h"
#include "qx-base/text.h"
#include "qx-ffi/sync/registration.h"

namespace tindrell::desktop {
namespace {

Result<std::string> checked_email(std::string_view typed) {
  const std::string_view email = trim(typed);
  if (!check_email(email)) {
    return fail("Enter your email address. You sign in with it on new devices.");
  }
  return std::string(email);
}

/// Catches the refusals that can be foreseen, before there is a vault to be left unregistered.
Result<void> check_admission(const ServerSetupStatus& server, bool has_code) {
  // The order decides the message. An open setup needs a code, whatever the other flags say;
  // disabled registration is refused even with a code; an invite is asked for only when
  // registration is enabled but not open. With all three flags false, the second message is given.
  if (server.setup_open) {
    if (!has_code) return fail("Enter the server's setup code (QX_SETUP_CODE in its .env).");
  } else if (!server.registration_enabled) {
    return fail(
        "This server already has an account. Choose “Use my phone” or “Paste setup code” instead.");
  } else if (!server.registration_open && !has_code) {
    return fail("Enter the invite code your server's admin sent you.");
  }
  return {};
}

std::string refused_after_creation(const CoreError& error) {
  return "Your vault was created on this computer, but the server refused it: " +
         error_sentence(error) + ". Check the code in Settings → Sync and try again.";
}

}  // namespace

Result<SecretText> create_account(App& app, std::string_view server_url, std::string_view pins,
                                  std::string_view setup_code, std::string_view email,
                                  std::string_view master_password) {
  const Activity activity(app);
  Core& core = *app.vault;
  // Stands before any change, so an existing vault keeps its server settings.
  if (core.has_account()) return fail("This computer already has a vault.");
  const std::string address = TRY(checked_email(email));
  const std::string_view code = trim(setup_code);

  TRY(configure_server(app, server_url, pins));
  // Setting up stays with the server it names, so that a refused code can be mended in Settings.
  const uint64_t settings = app.sync->server_trial.lock()->changes;
  // The count was read after `configure_server`, so it does not stand for the settings that were
  // replaced.
  keep_server(*app.sync, settings);
  const ServerSetupStatus server = TRY(with_sentence(server_info(core)));
  TRY(check_admission(server, !code.empty()));

  SecretText secret_key = TRY(with_sentence(core.create_account(master_password)));
  // Comes before registration, which can return early while the vault already exists.
  write_secret_key_file(app, secret_key);
  TRY(map_error(register_account(core, code, address), refused_after_creation));

  // The user must get to see the Secret Key either way; the status tells of a failed sync.
  std::ignore = run_sync(*app.sync);
  return secret_key;
}

Result<void> configure_server(App& app, std::string_view server_url, std::string_view pins) {
  return set_server(*app.sync, server_url, split_pins(pins));
}

Result<bool> server_setup_open(App& app) {
  return TRY(with_sentence(server_info(*app.vault))).setup_open;
}

Result<void> register_server(App& app, std::string_view setup_code, std::string_view email) {
  const std::string address = TRY(checked_email(email));
  TRY(with_sentence(register_account(*app.vault, trim(setup_code), address)));
  // Unlike in `create_account`, a failed sync is reported here, since there is no new key to hand
  // over.
  TRY(run_sync(*app.sync));
  return {};
}

Result<void> restore_server(App& app) {
  return put_back_server(*app.sync);
}

}  // namespace tindrell::desktop
