#include "desktop/src/commands/dispatcher.h"

#include <fmt/core.h>

#include "desktop/src/commands/table.h"

namespace tindrell::desktop {
namespace {

/// Never inlined, so that all of its stack lies where `scrub_stack` reaches.
[[gnu::noinline]] Answer run(App& app, const Command& command, const Invoke& invoke) {
  try {
    return command.handler(app, invoke);
  } catch (const std::exception& error) {
    return fail(fmt::format("internal error: {}", error.what()));
  }
}

/// By the time the page has its answer, nothing is left of the arguments.
void serve(App& app, const Command& command, Invoke& invoke) {
  Answer answer = run(app, command, invoke);
  invoke.body = SecretBytes();
  scrub_stack();
  invoke.respond(std::move(answer));
}

}  // namespace

void invoke_handler(App& app, Invoke invoke) {
  const auto commands = command_table();
  const auto command = std::ranges::find(commands, invoke.name, &Command::name);
  if (command == commands.end()) {
    return invoke.respond(fail(fmt::format("unknown command `{}`", invoke.name)));
  }
  if (command->runs == Runs::Inline) return serve(app, *command, invoke);

  const auto shared = std::make_shared<Invoke>(std::move(invoke));
  const Result<void> spawned = app.tasks.spawn(
      shared->name, [&app, command, shared](auto /*stop*/) { serve(app, *command, *shared); });
  if (!spawned) shared->respond(fail(spawned.error()));
}

}  // namespace tindrell::desktop
