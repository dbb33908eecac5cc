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
constexpr std::string_view kWhatToType =
    "Enter the server's full address, starting with https:// (for example "
    "https://vault.example.com).";

/// A host name, a colon and a port, as in "localhost:8080/sync". A parser reads the host as a
/// scheme; a person reads an address that lacks its scheme.
bool reads_as_host_and_port(std::string_view address) {
  const size_t colon = address.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  const auto in_host_name = [](char c) { return is_ascii_alphanumeric(c) || c == '.' || c == '-'; };
  const std::string_view port = address.substr(colon + 1);
  const size_t port_end = std::min(port.find_first_not_of("0123456789"), port.size());
  return std::ranges::all_of(address.substr(0, colon), in_host_name) &&
         (port_end == port.size() || std::string_view("/?#").contains(port[port_end]));
}

}  // namespace

SyncResult<std::string> check_server_url(std::string_view address) {
  const std::string_view typed = trim(address);
  const Result<Url> url = Url::parse(typed);
  if (!typed.contains("://") && (!url || reads_as_host_and_port(typed))) {
    return config_error(std::string(kWhatToType));
  }
  if (!url) {
    return config_error("The server address is not a valid web address: " + url.error() + ".");
  }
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
