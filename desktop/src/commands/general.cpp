/*
 * Reports the program's state to the page and applies settings that concern the program as a
 * whole. The functions work directly on the shared `App`, and the idle limit passes through
 * `write_settings` so that it outlasts a restart.
 */
#include "desktop/src/commands/general.h"

#include "desktop/src/secret_key_file.h"
#include "desktop/src/settings.h"
#include "qx-base/text.h"

namespace tindrell::desktop {
namespace {

constexpr uint64_t kMinIdleMinutes = 1;
constexpr uint64_t kMaxIdleMinutes = 240;

std::optional<platform::Color> parse_hex_color(std::string_view text) {
  text = trim(text);
  if (!text.starts_with('#')) return std::nullopt;
  // "#1a2b3c" decodes to the three bytes 26, 43 and 60. A short form such as "#fff" does not give
  // three bytes and is refused.
  const std::optional<Bytes> rgb = decode_hex(text.substr(1));
  if (!rgb || rgb->size() != 3) return std::nullopt;
  return platform::Color{(*rgb)[0], (*rgb)[1], (*rgb)[2]};
}

}  // namespace

AppStatus state(App& app) {
  return {.has_account = app.vault->has_account(),
          .locked = app.vault->is_locked(),
          .remembers_secret_key = read_secret_key_file(app).has_value(),
          .ipc_error = app.ipc_error,
          .idle_minutes = app.idle_minutes,
          .hello = app.hello.status()};
}

void touch(App& app) {
  app.touch();
}

Result<void> set_idle_minutes(App& app, uint64_t minutes) {
  // Out-of-range values are moved to the nearest limit rather than refused: 0 becomes 1 and 1000
  // becomes 240.
  app.idle_minutes = std::clamp(minutes, kMinIdleMinutes, kMaxIdleMinutes);
  return write_settings(app);
}

void set_title_bar_colors(App& app, std::string_view background, std::string_view text) {
  const auto background_color = parse_hex_color(background);
  const auto text_color = parse_hex_color(text);
  if (background_color && text_color) {
    app.shell.set_title_bar_colors(*background_color, *text_color);
  }
}

}  // namespace tindrell::desktop
