/*
 * Creates, opens and locks the vault for the page. Creating and unlocking both leave the Secret
 * Key in a file, which lets a later unlock do with the master password alone. An unlock also wakes
 * sync, and a lock withdraws the enrollment ticket.
 */
#include "desktop/src/commands/account.h"

#include "desktop/src/enrollment_ticket.h"
#include "desktop/src/error_sentence.h"
#include "desktop/src/locking.h"
#include "desktop/src/secret_key_file.h"
#include "qx-base/text.h"

namespace tindrell::desktop {

Result<SecretText> create_local_account(App& app, std::string_view master_password) {
  app.touch();
  // Checked before the stored server is cleared, so a refused call changes no sync settings.
  if (app.vault->has_account()) return fail("This computer already has a vault.");
  // A setup that was left half-way may have stored a server; this vault syncs with none.
  TRY(clear_server(*app.sync));
  SecretText secret_key = TRY(with_sentence(app.vault->create_account(master_password)));
  write_secret_key_file(app, secret_key);
  return secret_key;
}

Result<SecretText> unlocked_secret_key(App& app) {
  const UnlockedView vault = TRY(with_sentence(app.vault->unlocked()));
  const SecretKey key = TRY(with_sentence(stored_secret_key(vault)));
  return format_secret_key(key);
}

Result<void> unlock(App& app, std::string_view master_password,
                    std::optional<std::string_view> secret_key) {
  // Blanks count as no key: "  " trims to an empty string, and the remembered key is read instead.
  const std::string_view given = trim(secret_key.value_or(""));
  const std::optional<SecretText> key =
      given.empty() ? read_secret_key_file(app) : SecretText(given);
  if (!key) return fail("Enter your Secret Key.");
  TRY(as_text(app.vault->unlock(master_password, trim(*key))));

  app.touch();  // At once: auto-lock must not take the time spent locked for idleness.
  // Reached when the unlock has succeeded, so a mistyped key does not replace the remembered one.
  if (!given.empty()) write_secret_key_file(app, given);
  note_password_unlock(app.data_dir, app.clock.unix_now());
  wake_sync(*app.sync);
  return {};
}

void lock(App& app) {
  // The vault is locked first, so it does not stay open while the ticket is dealt with.
  lock_vault(app);
  revoke_ticket_task(*app.sync);
}

}  // namespace tindrell::desktop
