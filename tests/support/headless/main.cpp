// The whole program without its window, for tests. It speaks one JSON object a line:
//
//   in   {"id":1,"cmd":"unlock","args":{"masterPassword":"…"}}
//   in   {"id":2,"cmd":"setup_from_file","body":"<standard base64>"}
//   in   {"id":3,"test":"click_tray","args":{"label":"Lock"}}      see host.cpp
//   out  {"id":1,"ok":null}      {"id":2,"error":"…"}      {"event":"locked","payload":"manual"}
//
// It quits as the tray does when its input ends. Options:
//
//   --fake-clock   time stands still until a test moves it
//   --pin-prompt   PIN prompts wait for the test

#include <csignal>

#include "desktop/src/commands/dispatcher.h"
#include "desktop/src/locking.h"
#include "desktop/src/qr/setup_file.h"
#include "desktop/src/startup.h"
#include "platform/environment.h"
#include "platform/memory.h"
#include "qx-base/log.h"
#include "qx-base/text.h"
#include "tests/support/headless/host.h"
#include "tests/support/headless/lines.h"
#include "tests/support/update_source.h"

namespace tindrell::test {
namespace {

Result<void> apply_option(Host& host, std::string_view option) {
  if (option == "--fake-clock") {
    // Starts at the real wall time of the launch.
    host.clock.emplace(system_clock().wall());
  } else if (option == "--pin-prompt") {
    host.pin_prompt.attended = true;
  } else {
    return fail("unknown option " + std::string(option));
  }
  return {};
}

void serve_line(Host& host, desktop::App& app, SecretText text) {
  // Blank lines get no answer, not even an error.
  if (trim(text).empty()) return;
  InputLine line;
  const Result<void> parsed = parse_line(text, line);
  // Lets go of the text, which may hold a master password, before the command runs. What is needed
  // of it is in `line` by now.
  text = SecretText();
  if (!parsed) return write_answer(line.id, fail("unreadable line: " + parsed.error()));
  // Controls are answered here, on the reading thread, before the next line is read.
  if (line.is_control) return write_answer(line.id, run_control(host, line.invoke));
  // Copies the id into the callback, because `line` ends with this function and the answer may
  // come later.
  line.invoke.respond = [id = line.id](platform::Answer answer) { write_answer(id, answer); };
  desktop::invoke_handler(app, std::move(line.invoke));
}

// The order of the locals matters. They are destroyed in reverse, so the app goes first, while the
// host, the status and the services it refers to still exist.
Result<int> run(std::span<char*> options) {
  const auto file_reader = desktop::start_file_reader();
  Host host;
  for (const char* option : options) TRY(apply_option(host, option));
  Guarded<std::optional<int>> status;
  // Both callbacks are set before setup_app, as the fake shell calls them without a check.
  host.shell.on_event = write_event;
  host.shell.on_exit = [&status](int code) {
    *status.lock() = code;
    // Comes after the status is stored, so the loop below ends with the status in place.
    LineReader::interrupt();
  };

  const auto data_protection = platform::make_data_protection();
  const desktop::Services services{.clock = host.clock ? *host.clock : system_clock(),
                                   .shell = host.shell,
                                   .clipboard = host.clipboard,
                                   .session = host.session,
                                   .data_protection = *data_protection,
                                   .pin_prompt = host.pin_prompt,
                                   .file_reader = *file_reader,
                                   .update_source = update_source_from_environment()};
  const std::filesystem::path data_dir = TRY(desktop::find_data_dir());
  const auto app = TRY(desktop::setup_app(services, data_dir));
  // Has to be set before the first line is served, since the device key controls dereference it.
  host.core = app->vault.get();

  LineReader input;
  while (auto line = input.next()) {
    serve_line(host, *app, *std::move(line));
    scrub_stack();
  }
  // Without a status the loop ended because the input did or a signal came, so the program still
  // has to be told to quit. If it exited by itself, the status is there and this is skipped.
  if (!*status.lock()) desktop::quit(*app);
  return status.lock()->value_or(0);
}

}  // namespace
}  // namespace tindrell::test

int main(int argc, char** argv) {
  tindrell::platform::ignore_broken_pipes();
  tindrell::platform::protect_memory();
  for (const int ending : {SIGINT, SIGTERM}) {
    // Does no more than wake the reader, so SIGINT and SIGTERM take the same way out as the end of
    // input. One that comes during setup is not lost: the flag stays set and the first next()
    // returns none.
    std::signal(ending, [](int /*signal*/) { tindrell::test::LineReader::interrupt(); });
  }
  const tindrell::Result<int> status = tindrell::test::run({argv + 1, argv + argc});
  if (!status) tindrell::log_line(status.error());
  // An unknown option or a failed setup ends with 1.
  return status.value_or(1);
}
