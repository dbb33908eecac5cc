#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qx-base/result.h"
#include "qx-base/secret.h"

namespace tindrell {

struct Host {
  enum class Kind { Domain, Ipv4, Ipv6, Opaque };

  Kind kind = Kind::Opaque;
  /// As the URL Standard serialises it: ASCII, with an IPv6 address in brackets.
  std::string text;

  /// Parses the host of a special URL, such as an https one.
  static Result<Host> parse(std::string_view input);

  bool is_ip_address() const { return kind == Kind::Ipv4 || kind == Kind::Ipv6; }
  /// Whether it names this computer.
  bool is_loopback() const {
    if (kind == Kind::Ipv4) return text.starts_with("127.");
    return text == "[::1]" || text == "localhost" || text.ends_with(".localhost");
  }
  bool operator==(const Host&) const = default;
};

/// An absolute URL by the WHATWG URL Standard, which is how browsers read one. This parser decides
/// which site gets a password, so it has to agree with them on every trick.
struct Url {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<Host> host;
  /// None also when the scheme's default port was written out.
  std::optional<uint16_t> port;
  std::string path;
  /// Setup codes and one-time-code URIs carry their secrets here.
  std::optional<SecretText> query;
  std::optional<std::string> fragment;

  static Result<Url> parse(std::string_view input);

  std::optional<uint16_t> port_or_default() const;
  /// Such as "https://example.com:8443"; "null" for a scheme that has no such origin.
  std::string origin() const;
};

std::string to_string(const Url& url);

struct QueryPair {
  std::string name;
  SecretText value;
};

/// Reads application/x-www-form-urlencoded pairs.
std::vector<QueryPair> parse_query(std::string_view query);

/// Leaves a "%" that two hexadecimal digits do not follow as it is.
SecretText percent_decode(std::string_view text);

/// Escapes control characters, bytes beyond ASCII and the characters in `also`.
SecretText percent_encode(std::string_view text, std::string_view also);

}  // namespace tindrell
