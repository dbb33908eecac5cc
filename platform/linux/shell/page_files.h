#pragma once

#include <webkit2/webkit2.h>

#include "platform/window.h"

namespace tindrell::platform {

/// The content of the file of that name; none when the program carries no such file.
std::optional<std::string> unpack(std::span<const EmbeddedFile> files, std::string_view name);

/// Serves `files`, and nothing else, at the page's origin under the content security `policy`.
void serve_page(WebKitWebContext* context, std::span<const EmbeddedFile> files, std::string policy);

}  // namespace tindrell::platform
