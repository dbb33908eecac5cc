/*
 * Writes a native messaging manifest for each of five browsers, so that they can start the helper
 * of a program installed as a snap. Two texts are built once, one for Firefox and one that the
 * Chromium family shares, and then written folder by folder. A failure is logged and the loop goes
 * on to the next browser. Nothing is remembered between calls, so a repeated call writes the same
 * files again.
 */
#include "qx-ffi/bridge/host_manifests.h"

#include <fmt/core.h>

#include "platform/environment.h"
#include "platform/files.h"
#include "qx-base/json_value.h"
#include "qx-base/log.h"

namespace tindrell {
namespace {

// The extension as each browser's store knows it.
constexpr auto kFirefoxAddOnId = "extension@tindrell.app";
constexpr auto kChromeOrigin = "chrome-extension://hgnpkdfmbcojlaeinkdmfpbghcjoalei/";
constexpr auto kEdgeOrigin = "chrome-extension://dkfmjbnaegplchoibmnafkdjgelpohci/";

// Browsers find a host by this name, so it serves both as the "name" member and as the file name,
// "app.tindrell.nmh.json".
constexpr std::string_view kHostName = "app.tindrell.nmh";

// The two browser families differ only in this list: Firefox wants add-on ids under
// "allowed_extensions", Chromium wants full origins under "allowed_origins".
std::string register_native_host(const std::string& list_key,
                                 const std::vector<std::string>& allowed) {
  return json::write(json::Value{{list_key, allowed},
                                 {"description", "Tindrell native messaging host"},
                                 {"name", kHostName},
                                 {"path", "/snap/bin/tindrell.nmh"},
                                 {"type", "stdio"}});
}

platform::IoResult<void> write_native_host_manifest(const std::filesystem::path& folder,
                                                    std::string_view manifest) {
  TRY(platform::create_private_folder(folder));
  // A snap is let at this one file in the browser's folder, and at no temporary one beside it.
  return platform::write_file_in_place(folder / fmt::format("{}.json", kHostName),
                                       bytes_of(manifest));
}

}  // namespace

void register_native_host_in_snap() {
  if (!platform::environment_variable("SNAP")) return;
  // Inside a snap, HOME points to the snap's own folder, where no browser outside would look.
  const std::optional<std::filesystem::path> home =
      platform::environment_variable("SNAP_REAL_HOME");
  if (!home) return log_line("SNAP_REAL_HOME is not set; browser integration not registered");

  const std::string firefox = register_native_host("allowed_extensions", {kFirefoxAddOnId});
  const std::string chromium =
      register_native_host("allowed_origins", {kChromeOrigin, kEdgeOrigin});
  // The pairs only view the two manifest texts, so both strings must outlive this array.
  const std::pair<std::string_view, std::string_view> browsers[] = {
      {".mozilla/native-messaging-hosts", firefox},
      {".config/google-chrome/NativeMessagingHosts", chromium},
      {".config/chromium/NativeMessagingHosts", chromium},
      {".config/microsoft-edge/NativeMessagingHosts", chromium},
      {".config/BraveSoftware/Brave-Browser/NativeMessagingHosts", chromium},
  };
  for (const auto& [folder, manifest] : browsers) {
    const platform::IoResult<void> written = write_native_host_manifest(*home / folder, manifest);
    if (written) continue;
    log_line(fmt::format("can't register the browser helper in {}: {}", folder,
                         to_string(written.error())));
  }
}

}  // namespace tindrell
