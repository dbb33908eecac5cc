/*
 * Decodes a command's JSON body into the typed slots that `handler` set up, before the command's
 * function runs. The first problem ends the decoding and becomes a refusal naming the command and,
 * where one is to blame, the argument.
 */
#include "desktop/src/commands/binding.h"

#include <fmt/core.h>

namespace tindrell::desktop::detail {
namespace {

std::string refusal(const Invoke& invoke, std::string_view reason) {
  return fmt::format("invalid arguments for command `{}`: {}", invoke.name, reason);
}

std::string refusal(const Invoke& invoke, const Argument& argument, std::string_view reason) {
  return fmt::format("invalid argument `{}` for command `{}`: {}", argument.key, invoke.name,
                     reason);
}

}  // namespace

Result<void> read_arguments(const Invoke& invoke, std::span<const Argument> arguments) {
  if (invoke.kind != Invoke::BodyKind::Json) return fail(refusal(invoke, "expected JSON"));

  // An empty body reads as an object without keys, so a command whose parameters are all optional
  // needs no body.
  json::Reader in(invoke.body.empty() ? "{}" : text_of(invoke.body));
  std::vector<bool> seen(arguments.size());
  // Set while an argument is being read and null between arguments. If it is still set after a
  // failure, that argument is to blame; otherwise the JSON around it is.
  const Argument* reading = nullptr;
  json::Parsed<void> read = in.object("an object", [&](std::string_view key) -> json::Parsed<void> {
    const auto argument = std::ranges::find(arguments, key, &Argument::key);
    // Unknown keys are skipped, not refused.
    if (argument == arguments.end()) return in.skip();
    reading = &*argument;
    if (seen[argument - arguments.begin()]) return fail(in.error("it is given twice"));
    seen[argument - arguments.begin()] = true;
    TRY(argument->read(in, argument->value));
    reading = nullptr;
    return {};
  });
  if (read) read = in.finish();
  if (!read && reading) return fail(refusal(invoke, *reading, read.error().message));
  if (!read) return fail(refusal(invoke, to_string(read.error())));

  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i].required && !seen[i]) {
      return fail(refusal(invoke, arguments[i], "it is missing"));
    }
  }
  return {};
}

}  // namespace tindrell::desktop::detail
