#pragma once

#include "platform/window.h"

namespace tindrell::desktop {

/// The bundled page and the icon. The build generates the definition: see desktop/resources.
std::span<const platform::EmbeddedFile> embedded_files();

}  // namespace tindrell::desktop
