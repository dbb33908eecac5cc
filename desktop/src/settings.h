#pragma once

#include "desktop/src/app.h"

namespace tindrell::desktop {

/// This computer's preferences, as `settings.json` holds them.
struct Settings {
  uint64_t idle_minutes = 10;
  bool check_updates = true;

  static constexpr auto json_record() {
    return json::record("Settings", json::member("idle_minutes", &Settings::idle_minutes),
                        json::member("check_updates", &Settings::check_updates).or_default());
  }
};

json::Parsed<Settings> read_settings(ByteView content);

/// Puts the stored settings in force, or the defaults when the file is missing or damaged.
void load_settings(App& app);

/// Stores the settings that are in force.
Result<void> write_settings(const App& app);

}  // namespace tindrell::desktop
