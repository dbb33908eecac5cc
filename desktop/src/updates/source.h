#pragma once

#include <memory>
#include <string>

#include "qx-sync/client/http.h"

namespace tindrell::desktop {

/// What this program is, where its updates come from and who must have signed them.
struct UpdateSource {
  std::string current_version;
  /// The https address of the manifest.
  std::string endpoint;
  /// The base64 of a minisign public key file.
  std::string public_key;
  /// Null for the system's certificate store.
  std::shared_ptr<const TlsConfig> tls;
};

/// The build's settings. Nothing changes them at run time.
UpdateSource built_in_update_source();

}  // namespace tindrell::desktop
