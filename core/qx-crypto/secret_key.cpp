/*
 * Converts a 16-byte key to text that a person can copy, and back. Two zero bits in front of the
 * 128 make 130, which is 26 digits of five bits, and a check character from the key's hash
 * follows. Parsing removes the layout first and then demands the prefix, 29 characters in total,
 * zero spare bits and a matching check character. Each refusal gives the same error.
 */
#include "qx-crypto/secret_key.h"

#include "qx-base/text.h"
#include "qx-crypto/hash.h"

namespace tindrell {
namespace {

constexpr std::string_view kPrefix = "T1";
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr size_t kDigits = 26;
/// The digits hold 130 bits; the first two are always zero.
constexpr size_t kSpareBits = 2;

size_t check_value(const SecretKey& key) {
  // Five bits select one character of the alphabet, so a random typing error slips through about
  // once in 32 times.
  return sha256(key)[0] & 31;
}

SecretText base32_encode_u128(const SecretKey& key) {
  SecretText digits;
  uint32_t pending = 0;
  // Starting at 2 accounts for the spare bits. A first byte of FF counts as 10 bits, 00111 and
  // 11111, and gives "7Z".
  size_t bits = kSpareBits;
  for (const uint8_t byte : key) {
    pending = pending << 8 | byte;
    for (bits += 8; bits >= 5; bits -= 5) digits.push_back(kAlphabet[pending >> (bits - 5) & 31]);
  }
  return digits;
}

CryptoResult<uint32_t> digit_value(char digit) {
  if (digit == 'O') return 0;
  if (digit == 'I' || digit == 'L') return 1;
  const size_t value = kAlphabet.find(digit);
  if (value == std::string_view::npos) return fail(CryptoError::InvalidSecretKey);
  return static_cast<uint32_t>(value);
}

CryptoResult<SecretKey> base32_decode_u128(std::string_view digits) {
  uint32_t pending = TRY(digit_value(digits.front()));
  // The first digit brings only three bits, so anything above 7 is refused. With the 25 digits
  // after it that makes 3 + 125 = 128 bits, which fill the key exactly; the caller must pass 26
  // digits.
  size_t bits = 5 - kSpareBits;
  if (pending >> bits != 0) return fail(CryptoError::InvalidSecretKey);
  SecretKey key;
  uint8_t* next = key.data();
  for (const char digit : digits.substr(1)) {
    pending = pending << 5 | TRY(digit_value(digit));
    for (bits += 5; bits >= 8; bits -= 8) *next++ = static_cast<uint8_t>(pending >> (bits - 8));
  }
  return key;
}

}  // namespace

SecretText format_secret_key(const SecretKey& key) {
  const SecretText digits = base32_encode_u128(key);
  std::string_view rest = digits;
  SecretText text(kPrefix);
  for (const size_t group : {6, 5, 5, 5, 5}) {
    text.push_back('-');
    text.append(rest.substr(0, group));
    rest.remove_prefix(group);
  }
  text.push_back('-');
  text.push_back(kAlphabet[check_value(key)]);
  return text;
}

CryptoResult<SecretKey> parse_secret_key(std::string_view text) {
  SecretText cleaned;
  for (const std::string_view word : split_white_space(text)) {
    for (const char c : word) {
      if (c != '-') cleaned.push_back(ascii_upper(c));
    }
  }
  const std::string_view chars = cleaned;
  if (!chars.starts_with(kPrefix) || chars.size() != kPrefix.size() + kDigits + 1) {
    return fail(CryptoError::InvalidSecretKey);
  }
  const SecretKey key = TRY(base32_decode_u128(chars.substr(kPrefix.size(), kDigits)));
  // The check character goes through `digit_value` as well, so an O typed for 0 still matches.
  if (TRY(digit_value(chars.back())) != check_value(key)) {
    return fail(CryptoError::InvalidSecretKey);
  }
  return key;
}

}  // namespace tindrell
