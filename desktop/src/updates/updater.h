#pragma once

#include "desktop/src/updates/manifest.h"
#include "desktop/src/updates/source.h"
#include "platform/installer.h"

// The only road by which downloaded code comes to run. Both calls block; `stop` cuts them short.

namespace tindrell::desktop {

/// Asks the server. None when it has nothing newer than this program.
Result<std::optional<Update>> find_update(const UpdateSource& source, std::stop_token stop);

using DownloadProgress = std::function<void(uint64_t received, std::optional<uint64_t> total)>;

/// Fetches the package into a private place below `folder`. It is handed out only if the source's
/// key has signed these very bytes as the announced version; otherwise nothing is left of it.
Result<platform::Installer> download_update(const UpdateSource& source, const Update& update,
                                            const std::filesystem::path& folder,
                                            const DownloadProgress& progress, std::stop_token stop);

}  // namespace tindrell::desktop
