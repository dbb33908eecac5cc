/*
 * Maps the names that the page calls to the functions that answer them, and says for each where it
 * runs. A `handler` pairs a function with the names of its JSON arguments, so the entries tie the
 * page's spelling to the C++ signatures. The names are plain strings: when one changes here, the
 * page must change with it. To add a command, declare its function in one of the included headers,
 * then add a line with its name, its place to run and its argument names.
 */
#include "desktop/src/commands/table.h"

#include "desktop/src/commands/account.h"
#include "desktop/src/commands/browser.h"
#include "desktop/src/commands/clipboard.h"
#include "desktop/src/commands/devices.h"
#include "desktop/src/commands/general.h"
#include "desktop/src/commands/hello.h"
#include "desktop/src/commands/items.h"
#include "desktop/src/commands/join.h"
#include "desktop/src/commands/registration.h"
#include "desktop/src/commands/setup.h"
#include "desktop/src/commands/sync.h"
#include "desktop/src/commands/updates.h"

namespace tindrell::desktop {

std::span<const Command> command_table() {
  using enum Runs;
  // Argument names follow the order of the parameters after `App&`, not their spelling: "bg" fills
  // `background` and "text" fills `text`. Swapping two names of the same type would still compile
  // and would exchange the values. Inline commands keep their order, so `list_items` sent after
  // `set_tags` sees the new tags, but a slow one would hold up those behind it. Tasks give no such
  // order, so the page must await one before it sends a command that depends on its result.
  static const std::vector<Command> commands{
      {"state", Inline, handler(state)},
      {"touch", Inline, handler(touch)},
      {"set_idle_minutes", Inline, handler(set_idle_minutes, "minutes")},
      {"set_title_bar_colors", Inline, handler(set_title_bar_colors, "bg", "text")},

      {"create_local_account", Task, handler(create_local_account, "masterPassword")},
      {"secret_key", Inline, handler(unlocked_secret_key)},
      {"unlock", Task, handler(unlock, "masterPassword", "secretKey")},
      {"hello_unlock", Task, handler(hello_unlock)},
      {"set_hello", Task, handler(set_hello, "enabled")},
      {"lock", Task, handler(lock)},

      {"list_items", Inline, handler(list_items)},
      {"get_item", Inline, handler(get_item, "id")},
      {"save_item", Inline, handler(save_item, "item")},
      {"set_tags", Inline, handler(set_tags, "id", "tags")},
      {"delete_item", Inline, handler(delete_item, "id")},
      {"totp", Inline, handler(totp, "id")},
      {"copy_secret", Inline, handler(copy_secret, "id", "field")},
      {"generate_password", Inline, handler(generate_password, "length")},
      {"sign_in_providers", Inline, handler(sign_in_providers)},
      {"app_theme", Inline, handler(app_theme)},
      {"set_app_theme", Inline, handler(set_app_theme, "theme", "appearance")},

      {"sync_status", Inline, handler(sync_status)},
      {"sync_now", Task, handler(sync_now)},

      {"pending_pairing", Inline, handler(pending_pairing)},
      {"resolve_pairing", Inline, handler(resolve_pairing, "id", "accept")},
      {"list_pairings", Inline, handler(list_pairings)},
      {"revoke_pairing", Inline, handler(revoke_pairing, "id")},
      {"pending_saves", Inline, handler(pending_saves)},
      {"resolve_save", Inline, handler(resolve_save, "id", "accept")},
      {"pending_passkeys", Inline, handler(pending_passkeys)},
      {"resolve_passkey", Inline,
       handler(resolve_passkey, "id", "accept", "credentialId", "masterPassword")},

      {"create_account", Task,
       handler(create_account, "serverUrl", "pins", "setupCode", "email", "masterPassword")},
      {"configure_server", Inline, handler(configure_server, "serverUrl", "pins")},
      {"server_setup_open", Task, handler(server_setup_open)},
      {"register_server", Task, handler(register_server, "setupCode", "email")},
      {"restore_server", Inline, handler(restore_server)},

      {"setup_from_text", Inline, handler(setup_from_text, "text")},
      {"setup_from_file", Task, file_handler(setup_from_file)},
      {"clear_setup", Inline, handler(clear_setup)},
      {"finish_setup", Task, handler(finish_setup, "masterPassword")},

      {"join_start", Task, handler(join_start, "serverUrl")},
      {"join_poll", Task, handler(join_poll)},
      {"join_cancel", Inline, handler(join_cancel)},
      {"approve_join", Task, handler(approve_join, "joinCode")},
      {"send_join", Task, handler(send_join)},

      {"kit_qr", Inline, handler(kit_qr)},
      {"add_device", Task, handler(add_device)},
      {"cancel_add_device", Task, handler(cancel_add_device)},
      {"list_devices", Task, handler(list_devices)},
      {"approve_device", Task, handler(approve_device, "deviceId")},
      {"revoke_device", Task, handler(revoke_device, "deviceId")},

      {"check_update", Task, handler(check_update)},
      {"update_info", Inline, handler(update_status_snapshot)},
      {"set_update_checks", Inline, handler(set_update_checks, "enabled")},
      {"install_update", Task, handler(install_update)},
  };
  // The vector is built on the first call and stays unchanged until the program ends, so the
  // returned span, and the names in it, can be kept.
  return commands;
}

}  // namespace tindrell::desktop
