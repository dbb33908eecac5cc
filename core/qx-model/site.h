#pragma once

#include "qx-base/url.h"

namespace tindrell {

/// How well a saved address fits a page; a better fit compares greater.
enum class SiteMatch : uint8_t {
  None,
  Domain,  ///< Another host under the same registrable domain.
  Host,    ///< The same host with another port, or upgraded from http to https.
  Origin,  ///< The same scheme, host and port.
};

/// Reads an address as people type it: without a scheme it is an https one.
std::optional<Url> parse_url_lenient(std::string_view text);

/// Not symmetric: what was saved for https is never offered to an http page.
SiteMatch same_site(std::string_view saved, std::string_view origin);
SiteMatch same_site(const Url& saved, const Url& origin);

/// The public suffix of a lower-case host and one more label. None for an IP address and for a
/// host that is a public suffix itself.
std::optional<std::string> registrable_domain(std::string_view host);

}  // namespace tindrell
