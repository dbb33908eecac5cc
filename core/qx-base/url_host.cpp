/*
 * Turns the host of a special URL into a Host with one canonical spelling, so that different
 * spellings of an address compare equal. Host::parse sends bracketed input to the IPv6 path; other
 * input is percent-decoded, mapped to lower-case ASCII, checked for forbidden characters and only
 * then tested for being an IPv4 address. Both address paths parse to numbers and print those anew
 * instead of keeping the input's spelling. The one piece of shared state is the ICU instance that
 * idna() builds on first use.
 */
#include <fmt/core.h>
#include <unicode/bytestream.h>
#include <unicode/idna.h>

#include "qx-base/log.h"
#include "qx-base/numbers.h"
#include "qx-base/text.h"
#include "qx-base/url.h"

namespace tindrell {
namespace {

using Ipv6Pieces = std::vector<uint16_t>;
constexpr size_t kIpv6Pieces = 8;

bool all_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, is_ascii_digit);
}

/// Decimal, octal behind "0" or hexadecimal behind "0x".
std::optional<uint32_t> parse_ipv4_number(std::string_view text) {
  // The bare prefix counts as zero, and ends_in_a_number accepts it as a number too. A lower-case
  // "x" is enough, because the name has been lowered by now.
  if (text == "0x") return 0;
  if (text.starts_with("0x")) return parse_integer<uint32_t>(text.substr(2), 16);
  return parse_integer<uint32_t>(text, text.starts_with('0') ? 8 : 10);
}

std::vector<std::string_view> labels_of(std::string_view domain) {
  if (domain.ends_with('.')) domain.remove_suffix(1);
  return split(domain, '.');
}

// The last label alone decides: "example.1" goes to parse_ipv4 and fails there rather than passing
// as a domain. Without a dot, rfind gives npos, and adding one wraps to zero, which selects the
// whole name.
bool ends_in_a_number(std::string_view domain) {
  if (domain.ends_with('.')) domain.remove_suffix(1);
  const std::string_view last = domain.substr(domain.rfind('.') + 1);
  const auto is_hex = [](char c) { return hex_digit(c).has_value(); };
  return all_digits(last) ||
         (last.starts_with("0x") && std::ranges::all_of(last.substr(2), is_hex));
}

Result<Host> parse_ipv4(std::string_view text) {
  const std::vector<std::string_view> parts = labels_of(text);
  if (parts.size() > 4) return fail("invalid IPv4 address");
  uint64_t address = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    // The last number fills all the bytes that are left.
    const size_t bits = i + 1 < parts.size() ? 8 : 8 * (4 - i);
    const std::optional<uint64_t> number = parse_ipv4_number(parts[i]);
    if (!number || *number >> bits != 0) return fail("invalid IPv4 address");
    address = address << bits | *number;
  }
  const auto bytes = big_endian(static_cast<uint32_t>(address));
  return Host{Host::Kind::Ipv4, fmt::format("{}.{}.{}.{}", bytes[0], bytes[1], bytes[2], bytes[3])};
}

bool append_embedded_ipv4(Ipv6Pieces& pieces, std::string_view text) {
  Bytes bytes;
  for (const std::string_view part : split(text, '.')) {
    const auto byte = parse_integer<uint8_t>(part);
    if (!byte || (part.size() > 1 && part.starts_with('0'))) return false;
    bytes.push_back(*byte);
  }
  if (bytes.size() != 4) return false;
  pieces.push_back(read_big_endian<uint16_t>(bytes));
  pieces.push_back(read_big_endian<uint16_t>(ByteView(bytes).last(2)));
  return true;
}

/// One side of "::", or a whole address without it.
std::optional<Ipv6Pieces> parse_ipv6_pieces(std::string_view text, bool ends_address) {
  Ipv6Pieces pieces;
  if (text.empty()) return pieces;
  const std::vector<std::string_view> parts = split(text, ':');
  // The loop variable must stay a reference, since the test for the last part compares addresses
  // within `parts`; a copy would never match.
  for (const std::string_view& part : parts) {
    if (const auto piece = parse_integer<uint16_t>(part, 16); piece && part.size() <= 4) {
      pieces.push_back(*piece);
    } else if (!ends_address || &part != &parts.back() || !append_embedded_ipv4(pieces, part)) {
      return std::nullopt;
    }
  }
  return pieces;
}

/// The first longest run of two or more zeros becomes "::".
std::string format_ipv6(const Ipv6Pieces& pieces) {
  // An index of kIpv6Pieces means no gap. Starting the size at 1 leaves a lone zero as it is, and
  // the strict comparison keeps the earlier of two equal runs.
  size_t gap = kIpv6Pieces;
  size_t gap_size = 1;
  for (size_t i = 0, run = 0; i < kIpv6Pieces; ++i) {
    run = pieces[i] == 0 ? run + 1 : 0;
    if (run <= gap_size) continue;
    gap = i + 1 - run;
    gap_size = run;
  }
  std::string text;
  for (size_t i = 0; i < kIpv6Pieces; i += i == gap ? gap_size : 1) {
    if (i == gap) {
      // The piece before the gap has already written one colon, so only a gap at the start writes
      // both. In 2001:db8:0:0:0:0:0:1 the gap is at 2 with size 5, so the loop jumps to piece 7
      // and the result is "[2001:db8::1]".
      text += i == 0 ? "::" : ":";
    } else {
      text += fmt::format("{:x}{}", pieces[i], i + 1 < kIpv6Pieces ? ":" : "");
    }
  }
  return "[" + text + "]";
}

Result<Host> parse_ipv6(std::string_view bracketed) {
  if (!bracketed.ends_with(']')) return fail("invalid IPv6 address");
  const std::string_view text = bracketed.substr(1, bracketed.size() - 2);
  const size_t gap = text.find("::");
  const bool has_gap = gap != std::string_view::npos;
  auto pieces = parse_ipv6_pieces(text.substr(0, gap), !has_gap);
  const auto tail = parse_ipv6_pieces(has_gap ? text.substr(gap + 2) : "", true);
  if (!pieces || !tail) return fail("invalid IPv6 address");
  const size_t given = pieces->size() + tail->size();
  // A "::" has to stand for at least one piece, so at most seven may be given beside it; without
  // it, exactly eight.
  if (has_gap ? given >= kIpv6Pieces : given != kIpv6Pieces) return fail("invalid IPv6 address");
  // For "::1" the empty head grows to seven zeros, and the tail adds the eighth piece. Without a
  // gap this changes nothing.
  pieces->resize(kIpv6Pieces - tail->size());
  pieces->insert(pieces->end(), tail->begin(), tail->end());
  return Host{Host::Kind::Ipv6, format_ipv6(*pieces)};
}

const icu::IDNA& idna() {
  static const std::unique_ptr<const icu::IDNA> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<const icu::IDNA> made(icu::IDNA::createUTS46Instance(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, status));
    require(U_SUCCESS(status) != 0, "loading the IDNA tables");
    return made;
  }();
  return *instance;
}

Result<std::string> domain_to_ascii(std::string_view domain) {
  if (is_ascii(domain)) return ascii_lower(domain);
  // Browsers hold a name neither to the lengths of DNS nor to the rules for hyphens.
  constexpr uint32_t kTolerated = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                  UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                  UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  std::string ascii;
  icu::StringByteSink<std::string> sink(&ascii);
  icu::IDNAInfo info;
  UErrorCode status = U_ZERO_ERROR;
  idna().nameToASCII_UTF8(domain, sink, info, status);
  // ICU reports faults of the name in `info` and its own failures in `status`, so both are read.
  if (U_FAILURE(status) != 0 || (info.getErrors() & ~kTolerated) != 0) {
    return fail("invalid international domain name");
  }
  return ascii;
}

// The percent sign is listed because decoding happens once: "%2541" becomes "%41" and is refused
// here.
bool is_forbidden_in_domain(char c) {
  return c <= ' ' || c == '\x7F' || std::string_view("#%/:<>?@[\\]^|").contains(c);
}

}  // namespace

Result<Host> Host::parse(std::string_view input) {
  if (input.starts_with('[')) return parse_ipv6(input);
  // Hardly any name holds a percent sign, and the rest need no copy to decode.
  std::string domain =
      TRY(domain_to_ascii(input.contains('%') ? percent_decode(input).view() : input));
  if (domain.empty()) return fail("empty host");
  if (std::ranges::any_of(domain, is_forbidden_in_domain)) return fail("invalid domain character");
  if (ends_in_a_number(domain)) return parse_ipv4(domain);
  return Host{Kind::Domain, std::move(domain)};
}

}  // namespace tindrell
