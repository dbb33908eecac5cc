/*
 * Declares the tray menu and the handler that its items call.
 */
#pragma once

#include "desktop/src/app.h"

namespace tindrell::desktop {

enum class TrayAction { Open, Lock, Quit };

void tray_menu_event(App& app, TrayAction action);

std::vector<platform::TrayItem> tray_menu(App& app);

}  // namespace tindrell::desktop
