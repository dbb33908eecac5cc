#include "desktop/src/commands/table.h"

#include "desktop/src/commands/account.h"
#include "desktop/src/commands/general.h"

namespace tindrell::desktop {

std::span<const Command> command_table() {
  using enum Runs;
  static const std::vector<Command> commands{
      {"state", Inline, handler(state)},
      {"touch", Inline, handler(touch)},
      {"set_idle_minutes", Inline, handler(set_idle_minutes, "minutes")},
      {"set_title_bar_colors", Inline, handler(set_title_bar_colors, "bg", "text")},

      {"create_local_account", Task, handler(create_local_account, "masterPassword")},
      {"unlock", Task, handler(unlock, "masterPassword", "secretKey")},
      {"lock", Task, handler(lock)},
  };
  return commands;
}

}  // namespace tindrell::desktop
