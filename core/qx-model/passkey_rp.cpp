#include "qx-model/passkey_rp.h"

#include "qx-base/text.h"
#include "qx-model/site.h"

namespace tindrell {
namespace {

bool is_within(std::string_view host, std::string_view domain) {
  return host == domain || host.ends_with("." + std::string(domain));
}

}  // namespace

bool valid_rp_id(std::string_view rp_id) {
  const auto is_label_char = [](char c) { return (c >= 'a' && c <= 'z') || is_ascii_digit(c); };
  const auto is_allowed = [&](char c) { return is_label_char(c) || c == '-' || c == '.'; };
  return !rp_id.empty() && rp_id.size() <= kMaxRpIdSize && is_label_char(rp_id.front()) &&
         is_label_char(rp_id.back()) && !rp_id.contains("..") &&
         std::ranges::all_of(rp_id, is_allowed);
}

bool check_rp_origin(const Url& page, std::string_view rp_id) {
  if (!page.host || !valid_rp_id(rp_id)) return false;
  const std::string host = ascii_lower(page.host->text);
  if (!is_within(host, rp_id)) return false;
  if (is_within(host, "localhost")) return page.scheme == "https" || page.scheme == "http";

  // The page's own domain is the limit: one tenant of a hosting suffix must not reach past it to
  // the domain of the company that runs the suffix.
  const std::optional<std::string> domain = registrable_domain(host);
  return page.scheme == "https" && domain && is_within(rp_id, *domain);
}

}  // namespace tindrell
