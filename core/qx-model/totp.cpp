#include "qx-model/totp.h"

#include "qx-base/numbers.h"
#include "qx-base/text.h"
#include "qx-base/url.h"
#include "qx-crypto/hash.h"

namespace tindrell {
namespace {

constexpr uint32_t kMinDigits = 6;
constexpr uint32_t kMaxDigits = 10;

template <class T>
using TotpResult = Result<T, InvalidTotp>;

// The defaults hold for a bare secret and for whatever a URI leaves out.
struct TotpParams {
  SecretBytes secret;
  Hash algorithm = Hash::Sha1;
  uint32_t digits = 6;
  uint64_t period = 30;
};

/// RFC 4648 base32, forgiving letter case, white space, hyphens and padding.
TotpResult<SecretBytes> decode_totp_secret(std::string_view text) {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  SecretBytes secret;
  // The bits read but not yet put out. "MY" is 12 and 24, so 408 in ten bits: the byte 102 goes
  // out and two zero bits remain.
  size_t pending = 0;
  size_t bits = 0;
  for (const std::string_view word : split_white_space(text)) {
    for (const char c : word) {
      if (c == '-' || c == '=') continue;
      const size_t value = kAlphabet.find(ascii_upper(c));
      if (value == std::string_view::npos) return fail(InvalidTotp{});
      pending = pending << 5 | value;
      bits += 5;
      if (bits < 8) continue;
      bits -= 8;
      secret.push_back(static_cast<uint8_t>(pending >> bits));
      pending &= (size_t{1} << bits) - 1;
    }
  }
  // Five bits or more mean a character too many, as in "M" alone. Bits that are set would be lost,
  // so "MZ" is refused where "MY" passes.
  if (bits >= 5 || pending != 0) return fail(InvalidTotp{});
  return secret;
}

TotpResult<Hash> parse_algorithm(std::string_view text) {
  const std::string name = ascii_upper(text);
  if (name == "SHA1") return Hash::Sha1;
  if (name == "SHA256") return Hash::Sha256;
  if (name == "SHA512") return Hash::Sha512;
  return fail(InvalidTotp{});
}

template <class T>
TotpResult<T> parse_number(std::string_view text) {
  const auto number = parse_integer<T>(text.substr(text.starts_with('+') ? 1 : 0));
  if (!number) return fail(InvalidTotp{});
  return *number;
}

TotpResult<TotpParams> parse_source(std::string_view source) {
  TotpParams params;
  if (!source.starts_with("otpauth://")) {
    params.secret = TRY(decode_totp_secret(source));
    return params;
  }
  const Result<Url> url = Url::parse(source);
  if (!url || !url->host || url->host->text != "totp" || !url->query) return fail(InvalidTotp{});
  // Unknown names are skipped, and of a repeated one the last counts. A missing secret stays
  // empty, which `totp_code` refuses.
  for (const auto& [given_name, value] : parse_query(*url->query)) {
    const std::string name = ascii_lower(given_name);
    if (name == "secret") params.secret = TRY(decode_totp_secret(value));
    if (name == "algorithm") params.algorithm = TRY(parse_algorithm(value));
    if (name == "digits") params.digits = TRY(parse_number<uint32_t>(value));
    if (name == "period") params.period = TRY(parse_number<uint64_t>(value));
  }
  return params;
}

SecretText hotp(const TotpParams& params, uint64_t counter) {
  const SecretBytes mac = hmac(params.algorithm, params.secret, big_endian(counter));
  // The last byte's low four bits choose an offset of 0 to 15, so the four bytes read end within
  // even the 20 of SHA-1.
  uint32_t value = read_big_endian<uint32_t>(ByteView(mac).subspan(mac.back() & 15)) & 0x7FFF'FFFF;
  SecretText code;
  code.resize(params.digits);
  // Filled from the right, which keeps leading zeros: 1234 in six digits is "001234".
  for (size_t i = params.digits; i-- > 0; value /= 10) {
    code.data()[i] = static_cast<char>('0' + value % 10);
  }
  return code;
}

}  // namespace

Result<TotpCode, InvalidTotp> totp_code(std::string_view source, uint64_t now) {
  const TotpParams params = TRY(parse_source(trim(source)));
  // Must precede the divisions below, which a period of 0 would break.
  if (params.secret.empty() || params.digits < kMinDigits || params.digits > kMaxDigits ||
      params.period == 0) {
    return fail(InvalidTotp{});
  }
  // With a period of 30, second 59 gives counter 1 and 1 second left, and second 60 gives counter
  // 2 and 30 left, never 0.
  return TotpCode{.code = hotp(params, now / params.period),
                  .seconds_remaining = params.period - now % params.period,
                  .period = params.period};
}

}  // namespace tindrell
