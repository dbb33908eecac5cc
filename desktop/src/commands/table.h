#pragma once

#include "desktop/src/commands/binding.h"

namespace tindrell::desktop {

enum class Runs {
  /// After every inline command that came before it. For work that ends quickly.
  Inline,
  /// On a thread of its own. For key derivation, prompts and the network.
  Task,
};

struct Command {
  std::string_view name;
  Runs runs;
  Handler handler;
};

/// Everything that the page can ask of the program.
std::span<const Command> command_table();

}  // namespace tindrell::desktop
