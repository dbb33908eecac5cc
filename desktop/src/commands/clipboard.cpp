/*
 * Copies one field of an item to the clipboard and starts a task that clears it later, unless
 * something else has been copied by then.
 */
#include "desktop/src/commands/clipboard.h"

namespace tindrell::desktop {
namespace {

constexpr std::chrono::seconds kClipboardLifetime{90};

/// Empty when the item lacks that field.
CoreResult<SecretText> field_text(App& app, std::string_view id,
                                  std::optional<std::string_view> field) {
  const ItemView item = TRY(app.vault->get_item(id));
  if (field == "username") return SecretText(item.username.value_or(""));
  // No field, "password" and unknown names all end here.
  if (field != "totp") return item.password.value_or(SecretText());
  if (!item.totp) return SecretText();
  return TRY(totp_code(*item.totp, app.clock.unix_now())).code;
}

}  // namespace

Result<void> copy_secret(App& app, std::string_view id, std::optional<std::string_view> field) {
  const SecretText text = TRY(as_text(field_text(app, id, field)));
  TRY(app.clipboard.write_secret(text));

  // Fixed before the task starts, so a slow start does not lengthen the stay: copied at 100 s, it
  // is due at 190 s.
  const Clock::Duration due = app.clock.monotonic() + kClipboardLifetime;
  Result<void> timer = app.tasks.spawn("clipboard", [&app, text, due](std::stop_token stop) {
    if (app.clock.sleep_until(due, std::move(stop))) app.clipboard.clear_if_holding(text);
  });
  // Without a timer nothing would remove the secret later, so it goes now and the command fails.
  if (!timer) app.clipboard.clear_if_holding(text);
  return timer;
}

}  // namespace tindrell::desktop
