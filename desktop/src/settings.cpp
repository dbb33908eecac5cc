/*
 * Carries the preferences between `settings.json` and the fields of `App` that are in force.
 * Loading falls back on defaults and cannot fail, while writing reports its error.
 */
#include "desktop/src/settings.h"

#include "platform/files.h"

namespace tindrell::desktop {
namespace {

constexpr std::string_view kFileName = "settings.json";

Settings stored_settings(const std::filesystem::path& data_dir) {
  const auto content = platform::read_file(data_dir / kFileName);
  // The first test catches a failed read, the second a file that is not there.
  if (!content || !*content) return {};
  // Content that does not parse is dropped as a whole, not mixed with defaults.
  return read_settings(**content).value_or(Settings());
}

}  // namespace

json::Parsed<Settings> read_settings(ByteView content) {
  return json::read<Settings>(text_of(content));
}

void load_settings(App& app) {
  const Settings settings = stored_settings(app.data_dir);
  app.idle_minutes = settings.idle_minutes;
  app.updates.check_updates = settings.check_updates;
}

Result<void> write_settings(const App& app) {
  const Settings settings{app.idle_minutes, app.updates.check_updates};
  return as_text(
      platform::write_file_atomic(app.data_dir / kFileName, bytes_of(json::write(settings))));
}

}  // namespace tindrell::desktop
