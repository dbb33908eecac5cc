#include "qx-sync/client/server_settings.h"

#include "qx-base/text.h"
#include "qx-base/url.h"

namespace tindrell {
namespace {

auto config_error(std::string text) {
  return fail(SyncError(SyncError::Config, std::move(text)));
}

SyncResult<Pin> parse_pin(const std::string& given) {
  constexpr std::string_view kPrefix = "sha256/";
  std::string_view text = trim(given);
  while (text.starts_with(kPrefix)) text.remove_prefix(kPrefix.size());
  Result<Bytes> digest = decode_base64(Base64::Standard, text);
  if (!digest) {
    digest = decode_base64(Base64::UrlSafe, text.substr(0, text.find_last_not_of('=') + 1));
  }
  if (!digest) return config_error("pin is not base64: " + given);
  const std::optional<Pin> pin = to_fixed<Pin>(*digest);
  if (!pin) return config_error("pin is not a SHA-256 hash: " + given);
  return *pin;
}

/// Shown as it stands wherever an address is typed, so it tells what to type rather than what the
/// parser missed.
std::string unreadable_address(std::string_view address, const std::string& reason) {
  if (!address.contains("://")) {
    return "Enter the server's full address, starting with https:// (for example "
           "https://vault.example.com).";
  }
  return "The server address is not a valid web address: " + reason + ".";
}

}  // namespace

SyncResult<std::string> check_server_url(std::string_view address) {
  const std::string_view typed = trim(address);
  const Result<Url> url = Url::parse(typed);
  if (!url) return config_error(unreadable_address(typed, url.error()));
  if (url->scheme != "https" && !(url->scheme == "http" && url->host->is_loopback())) {
    return config_error("server URL must use https");
  }
  if (url->query || url->fragment) {
    return config_error("server URL must not have a query or fragment");
  }
  std::string base = to_string(*url);
  base.erase(base.find_last_not_of('/') + 1);
  return base;
}

SyncResult<std::vector<Pin>> parse_pins(std::span<const std::string> pins) {
  std::vector<Pin> digests;
  for (const std::string& pin : pins) digests.push_back(TRY(parse_pin(pin)));
  return digests;
}

}  // namespace tindrell
