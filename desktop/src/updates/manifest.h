#pragma once

#include <optional>

#include "qx-base/result.h"

// The update server's latest.json:
//
//     {"version": "1.3.0", "notes": "…",
//      "platforms": {"linux-x86_64": {"url": "https://…",
//                                     "signature": "<base64 of the .minisig>"}}}
//
// It is not signed, so nothing in it is believed until the package's signature bears it out.

namespace tindrell::desktop {

struct Update {
  std::string version;
  std::optional<std::string> notes;
  std::string url;
  std::string signature;
};

/// The update for `platform` that a manifest offers; none unless it is newer than `current`.
Result<std::optional<Update>> offered_update(std::string_view manifest, std::string_view current,
                                             std::string_view platform);

}  // namespace tindrell::desktop
