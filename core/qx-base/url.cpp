/*
 * Splits an absolute URL into escaped parts and joins them again. Url::parse cleans the input,
 * cuts off scheme, fragment and query in that order, and hands what is left to parse_location,
 * which treats file, other special schemes and the rest differently. Those choices read
 * url.scheme, so it must be set, in lower case, before the other parts are parsed.
 */
#include "qx-base/url.h"

#include "qx-base/numbers.h"
#include "qx-base/text.h"

namespace tindrell {
namespace {

// What each part of a URL escapes besides control characters and what is beyond ASCII.
constexpr std::string_view kFragmentSet = " \"<>`";
constexpr std::string_view kQuerySet = " \"#<>";
constexpr std::string_view kSpecialQuerySet = " \"#<>'";
constexpr std::string_view kPathSet = " \"#<>?^`{}";
// Holds the delimiters ':', '/' and '@', so that an escaped name or password cannot end early when
// the URL is read again. No set here holds '%', so escapes already present are not doubled.
constexpr std::string_view kUserInfoSet = " \"#<>?^`{}/:;=@[\\]|";

std::string encoded(std::string_view text, std::string_view set) {
  return std::string(percent_encode(text, set));
}

// Also serves as the list of special schemes, together with "file", which has no port. A scheme
// added here changes how its URLs are parsed and gives them an origin.
std::optional<uint16_t> default_port(std::string_view scheme) {
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool is_special(const Url& url) {
  return default_port(url.scheme) || url.scheme == "file";
}

bool is_scheme(std::string_view text) {
  return !text.empty() && is_ascii_letter(text.front()) && std::ranges::all_of(text, [](char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
  });
}

bool is_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_letter(text[0]) && (text[1] == ':' || text[1] == '|');
}

/// Without controls and spaces at its ends, and without any tab or line break.
SecretText cleaned(std::string_view input) {
  while (!input.empty() && static_cast<uint8_t>(input.front()) <= ' ') input.remove_prefix(1);
  while (!input.empty() && static_cast<uint8_t>(input.back()) <= ' ') input.remove_suffix(1);
  SecretText text;
  text.reserve(input.size());
  for (const char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') text.push_back(c);
  }
  return text;
}

Result<Host> parse_opaque_host(std::string_view text) {
  if (text.starts_with('[')) return Host::parse(text);
  if (text.find_first_of(" #/:<>?@[\\]^|") != std::string_view::npos || text.contains('\0')) {
    return fail("invalid domain character");
  }
  return Host{Host::Kind::Opaque, encoded(text, "")};
}

Result<void> parse_authority(Url& url, std::string_view authority) {
  // The last '@' ends the user information: "a@b@host" has the user name "a%40b" and the host
  // "host".
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const auto [username, password] = split_once(authority.substr(0, at), ':');
    url.username = encoded(username, kUserInfoSet);
    url.password = encoded(password.value_or(""), kUserInfoSet);
  }
  // Without an '@', at is npos and at + 1 wraps to 0, so the whole authority is the address.
  const std::string_view address = authority.substr(at + 1);
  // Colons inside brackets belong to an IPv6 address. In "[::1]:80" the search starts at the ']'
  // and finds the colon at index 5.
  const size_t colon = address.find(':', address.starts_with('[') ? address.find(']') : 0);
  const std::string_view host = address.substr(0, colon);
  // Refuses "user@" and ":80", where something surrounds a missing host.
  if (host.empty() && !authority.empty()) return fail("empty host");
  url.host = TRY(is_special(url) ? Host::parse(host) : parse_opaque_host(host));

  // A bare colon, as in "host:", counts as no port.
  if (colon == std::string_view::npos || colon + 1 == address.size()) return {};
  const auto port = parse_integer<uint16_t>(address.substr(colon + 1));
  if (!port) return fail("invalid port number");
  if (port != default_port(url.scheme)) url.port = port;
  return {};
}

/// Whether the path has no "." or ".." to resolve and nothing to escape, as nearly every saved
/// address has, so that it stays as it is.
bool is_plain_path(std::string_view path) {
  if (!path.starts_with('/')) return false;
  const auto plain = [](char c) {
    const auto byte = static_cast<uint8_t>(c);
    // A '%' rules the shortcut out because "%2e" may spell a dot.
    return byte >= 0x20 && byte <= 0x7E && c != '%' && !kPathSet.contains(c);
  };
  if (!std::ranges::all_of(path, plain)) return false;
  // A segment "." or ".." is what follows a "/." up to the next "/", when that is "" or ".".
  for (size_t dot = path.find("/."); dot != std::string_view::npos;
       dot = path.find("/.", dot + 1)) {
    // "/.git" leaves "git" and stays plain; "/a/../b" leaves "./b" and does not.
    const std::string_view rest = path.substr(dot + 2);
    if (rest.empty() || rest.starts_with('/') || rest == "." || rest.starts_with("./")) {
      return false;
    }
  }
  return true;
}

/// Resolves "." and "..", also when they are percent-encoded.
std::string parse_path(std::string_view path, bool is_file) {
  // File paths skip the shortcut, since their drive letters may need rewriting.
  if (!is_file && is_plain_path(path)) return std::string(path);
  // The leading slash is dropped because joining puts one before each segment. An empty path gives
  // one empty segment and so becomes "/".
  const std::vector<std::string_view> given =
      split(path.substr(path.starts_with('/') ? 1 : 0), '/');
  std::vector<std::string> segments;
  for (const std::string_view& segment : given) {
    const SecretText decoded = percent_decode(segment);
    // ".." must not remove the drive: "/C:/.." becomes "/C:/".
    const bool at_drive = is_file && segments.size() == 1 && is_drive_letter(segments[0]);
    if (decoded == ".." && !segments.empty() && !at_drive) segments.pop_back();
    if (decoded == ".." || decoded == ".") {
      // A final dot segment names a directory, so an empty segment keeps the closing slash:
      // "/a/b/.." becomes "/a/". Comparing addresses tells the last segment from an earlier one
      // with the same text, which is why the loop takes references.
      if (&segment == &given.back()) segments.emplace_back();
    } else if (is_file && segments.empty() && is_drive_letter(segment)) {
      // Normalises "C|" to "C:".
      segments.push_back({segment[0], ':'});
    } else {
      segments.push_back(encoded(segment, kPathSet));
    }
  }
  std::string joined;
  for (const std::string& segment : segments) joined += "/" + segment;
  return joined;
}

std::string_view take_authority(std::string_view& rest) {
  const std::string_view authority = rest.substr(0, rest.find('/'));
  // The slash stays in rest, as the start of the path.
  rest.remove_prefix(authority.size());
  return authority;
}

Result<void> parse_file_location(Url& url, std::string_view rest) {
  // A file URL has a host even when none is named, so that to_string writes the "//".
  url.host.emplace();
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    if (const auto host = rest.substr(0, rest.find('/')); !host.empty() && !is_drive_letter(host)) {
      url.host = TRY(Host::parse(take_authority(rest)));
      if (url.host->text == "localhost") url.host.emplace();
    }
  }
  url.path = parse_path(rest, true);
  return {};
}

/// Everything between the scheme and the query.
Result<void> parse_location(Url& url, std::string location) {
  // Must come before any cutting at slashes. The query and fragment are already split off, so
  // their backslashes stay.
  if (is_special(url)) std::ranges::replace(location, '\\', '/');
  std::string_view rest = location;
  if (url.scheme == "file") return parse_file_location(url, rest);

  if (is_special(url)) {
    while (rest.starts_with('/')) rest.remove_prefix(1);
    TRY(parse_authority(url, take_authority(rest)));
  } else if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    TRY(parse_authority(url, take_authority(rest)));
  }
  if (is_special(url) || rest.starts_with('/')) {
    url.path = parse_path(rest, false);
  } else {
    // A path without a leading slash, as in "mailto:a@b", is opaque: dots are not resolved.
    url.path = encoded(rest, "");
    // A space can end the path only when a query or fragment follows. Left bare, it would be
    // trimmed on reading back once those were removed.
    if (url.path.ends_with(' ')) url.path.replace(url.path.size() - 1, 1, "%20");
  }
  return {};
}

std::string host_and_port(const Url& url) {
  return url.host->text + (url.port ? ":" + std::to_string(*url.port) : "");
}

}  // namespace

Result<Url> Url::parse(std::string_view input) {
  // The views cut below point into this buffer, so it has to outlive them.
  const SecretText text = cleaned(input);
  const auto [scheme, rest] = split_once(text, ':');
  if (!rest || !is_scheme(scheme)) return fail("relative URL without a base");
  // The fragment goes first because a '?' after '#' belongs to it: "x:y#a?b" has no query.
  const auto [resource, fragment] = split_once(*rest, '#');
  const auto [location, query] = split_once(resource, '?');

  Url url{.scheme = ascii_lower(scheme)};
  TRY(parse_location(url, std::string(location)));
  // An empty query stays distinct from a missing one, so a trailing "?" survives to_string.
  if (query) url.query = percent_encode(*query, is_special(url) ? kSpecialQuerySet : kQuerySet);
  if (fragment) url.fragment = encoded(*fragment, kFragmentSet);
  return url;
}

std::optional<uint16_t> Url::port_or_default() const {
  return port ? port : default_port(scheme);
}

std::string Url::origin() const {
  // File URLs and unknown schemes have no default port and give "null".
  return default_port(scheme) && host ? scheme + "://" + host_and_port(*this) : "null";
}

std::string to_string(const Url& url) {
  std::string text = url.scheme + ":";
  if (url.host) {
    const std::string user = url.username + (url.password.empty() ? "" : ":" + url.password);
    text += "//" + (user.empty() ? "" : user + "@") + host_and_port(url);
  } else if (url.path.starts_with("//")) {
    text += "/.";
  }
  text += url.path;
  if (url.query) text.append("?").append(url.query->view());
  if (url.fragment) text += "#" + *url.fragment;
  return text;
}

}  // namespace tindrell
