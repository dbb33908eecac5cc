#pragma once

#include "desktop/src/app.h"

// The commands that concern the program as a whole.

namespace tindrell::desktop {

/// What the page needs in order to choose its screen.
struct AppStatus {
  bool has_account = false;
  bool locked = true;
  bool remembers_secret_key = false;
  std::optional<std::string> ipc_error;
  uint64_t idle_minutes = 0;
  HelloStatus hello;

  static constexpr auto json_record() {
    using json::member;
    return json::record("AppStatus", member("has_account", &AppStatus::has_account),
                        member("locked", &AppStatus::locked),
                        member("remembers_secret_key", &AppStatus::remembers_secret_key),
                        member("ipc_error", &AppStatus::ipc_error),
                        member("idle_minutes", &AppStatus::idle_minutes),
                        member("hello", &AppStatus::hello));
  }
};

AppStatus state(App& app);

void touch(App& app);

/// Kept between 1 and 240. The value stays in force even when it cannot be stored.
Result<void> set_idle_minutes(App& app, uint64_t minutes);

/// Takes two colours of the form #rrggbb, and changes nothing unless both are.
void set_title_bar_colors(App& app, std::string_view background, std::string_view text);

}  // namespace tindrell::desktop
