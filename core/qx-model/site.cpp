#include "qx-model/site.h"

#include <libpsl.h>

#include "qx-base/handle.h"
#include "qx-base/text.h"

namespace tindrell {
namespace {

/// The newer of the system's list and the one built into the library.
const psl_ctx_t* public_suffixes() {
  static const Handle<psl_ctx_t, psl_free> list(psl_latest(nullptr));
  return list.get();
}

/// Every registrable domain has two labels or more, so hosts that share one end in the same two.
std::string_view last_two_labels(std::string_view host) {
  const size_t dot = host.substr(0, host.rfind('.')).rfind('.');
  return dot == std::string_view::npos ? host : host.substr(dot + 1);
}

}  // namespace

std::optional<Url> parse_url_lenient(std::string_view text) {
  text = trim(text);
  Result<Url> url = Url::parse((text.contains("://") ? "" : "https://") + std::string(text));
  if (!url) return std::nullopt;
  return *std::move(url);
}

std::optional<std::string> registrable_domain(std::string_view host) {
  const Result<Host> parsed = Host::parse(host);
  if (!parsed || parsed->is_ip_address() || host.contains("..")) return std::nullopt;
  // The list knows no name with a final dot, and would take "co.uk." for a site under "uk.".
  const bool rooted = host.ends_with('.');
  const std::string name(host.substr(0, host.size() - (rooted ? 1 : 0)));
  const char* domain = psl_registrable_domain(public_suffixes(), name.c_str());
  if (!domain) return std::nullopt;
  return std::string(domain) + (rooted ? "." : "");
}

SiteMatch same_site(std::string_view saved, std::string_view origin) {
  const std::optional<Url> saved_url = parse_url_lenient(saved);
  const std::optional<Url> origin_url = parse_url_lenient(origin);
  return saved_url && origin_url ? same_site(*saved_url, *origin_url) : SiteMatch::None;
}

SiteMatch same_site(const Url& saved, const Url& origin) {
  const bool same_scheme = saved.scheme == origin.scheme;
  const bool upgraded = saved.scheme == "http" && origin.scheme == "https";
  if (!same_scheme && !upgraded) return SiteMatch::None;

  const std::string saved_host = saved.host ? ascii_lower(saved.host->text) : "";
  const std::string origin_host = origin.host ? ascii_lower(origin.host->text) : "";
  if (saved_host.empty() || origin_host.empty()) return SiteMatch::None;
  if (saved_host == origin_host) {
    const bool same_port = saved.port_or_default() == origin.port_or_default();
    return same_scheme && same_port ? SiteMatch::Origin : SiteMatch::Host;
  }
  // Spares nearly every item of a vault the look-ups in the list.
  if (last_two_labels(saved_host) != last_two_labels(origin_host)) return SiteMatch::None;
  const std::optional<std::string> domain = registrable_domain(saved_host);
  return domain && domain == registrable_domain(origin_host) ? SiteMatch::Domain : SiteMatch::None;
}

}  // namespace tindrell
