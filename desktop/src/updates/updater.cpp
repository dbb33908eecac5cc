/*
 * Fetches the manifest and downloads the package. `find_update` returns an offer that is not yet
 * verified; `download_update` checks the signed comment and version before it creates the
 * installer, hashes and stores the package in one pass, and hands over the installer only once the
 * whole file matches its signature. An error at any step ends the work and is returned.
 */
#include "desktop/src/updates/updater.h"

#include <fmt/core.h>

#include "desktop/src/identity.h"
#include "desktop/src/updates/minisign.h"
#include "qx-base/text.h"

namespace tindrell::desktop {
namespace {

// 1 MiB, the limit that `fetch` is given for the manifest.
constexpr size_t kMaxManifestSize = size_t{1} << 20;
/// Far above any real package, so that a hostile server cannot fill the disk.
constexpr uint64_t kMaxPackageSize = uint64_t{512} << 20;

HttpClient client_for(const UpdateSource& source, std::stop_token stop) {
  return HttpClient({.user_agent = fmt::format("{}/{}", kProductName, source.current_version),
                     .tls = source.tls,
                     .follow_redirects = true,
                     .stop = std::move(stop)});
}

Result<void> require_https(std::string_view url) {
  if (!url.starts_with("https://")) return fail("updates come only from https addresses");
  return {};
}

Result<void> require_success(uint16_t status) {
  if (!is_success(status)) return fail(fmt::format("the server answered with status {}", status));
  return {};
}

/// Without this, an old package with a good signature could be passed off as a new one.
Result<void> require_signed_version(std::string_view trusted_comment, const std::string& version) {
  // A whole field must match: version 1.3.0 needs the field "version:1.3.0" between tabs, and
  // "version:1.3.0-beta" does not pass for it.
  const std::vector<std::string_view> fields = split(trusted_comment, '\t');
  if (std::ranges::find(fields, "version:" + version) != fields.end()) return {};
  return fail(fmt::format("the package is not signed as version {}", version));
}

}  // namespace

Result<std::optional<Update>> find_update(const UpdateSource& source, std::stop_token stop) {
  TRY(MinisignKey::parse(source.public_key));  // An update that could never install is not offered.
  TRY(require_https(source.endpoint));
  const HttpRequest request{.url = source.endpoint};
  const HttpResponse response =
      TRY(as_text(client_for(source, std::move(stop)).fetch(request, kMaxManifestSize)));
  TRY(require_success(response.status));
  return offered_update(response.body, source.current_version, platform::package_platform());
}

Result<platform::Installer> download_update(const UpdateSource& source, const Update& update,
                                            const std::filesystem::path& folder,
                                            const DownloadProgress& progress,
                                            std::stop_token stop) {
  const MinisignKey key = TRY(MinisignKey::parse(source.public_key));
  MinisignVerifier verifier = TRY(MinisignVerifier::start(key, update.signature));
  TRY(require_signed_version(verifier.trusted_comment(), update.version));
  TRY(require_https(update.url));

  platform::Installer installer = TRY(platform::Installer::create(folder));
  uint64_t received = 0;
  const HttpSink sink = [&](const HttpPiece& piece) -> Result<void> {
    // Checked for each piece, so that the body of an error page never reaches the installer.
    TRY(require_success(piece.status));
    received += piece.bytes.size();
    // An announced size above the limit fails at the first piece; the running count catches a size
    // that is absent or too low.
    if (std::max(received, piece.total.value_or(0)) > kMaxPackageSize) {
      return fail("the package is too large");
    }
    verifier.add(bytes_of(piece.bytes));
    TRY(installer.append(bytes_of(piece.bytes)));
    progress(received, piece.total);
    return {};
  };
  const HttpRequest request{.url = update.url, .timeout = std::nullopt};
  const uint16_t status = TRY(as_text(client_for(source, std::move(stop)).stream(request, sink)));
  // An answer without a body may never reach the sink, so the status is checked here as well.
  TRY(require_success(status));
  // Until this succeeds, the installer holds bytes that no signature has vouched for.
  TRY(verifier.finish());
  return installer;
}

}  // namespace tindrell::desktop
