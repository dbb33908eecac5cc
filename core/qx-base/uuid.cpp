/*
 * Makes random UUIDs and converts between their sixteen bytes and their text. Parsing strips an
 * outer wrapper, then reads two digits for each byte and expects hyphens exactly where
 * hyphen_precedes puts them, the rule that to_string also writes by. A table built at compile time
 * maps a character to its digit value or to kNoDigit.
 */
#include "qx-base/uuid.h"

#include "qx-base/random.h"
#include "qx-base/text.h"

namespace tindrell {
namespace {

constexpr size_t kDigits = 32;
constexpr size_t kHyphenated = 36;
constexpr std::string_view kUrnPrefix = "urn:uuid:";

constexpr bool hyphen_precedes(size_t byte) {
  return byte == 4 || byte == 6 || byte == 8 || byte == 10;
}

constexpr uint8_t kNoDigit = 0xFF;

/// Every item and envelope read names a UUID or two, so digits take one look-up each.
constexpr ByteArray<256> digit_values() {
  ByteArray<256> values{};
  values.fill(kNoDigit);
  for (uint8_t i = 0; i < 10; ++i) values['0' + i] = i;
  for (uint8_t i = 0; i < 6; ++i) values['a' + i] = values['A' + i] = 10 + i;
  return values;
}

// Only a wrapper around the 36-character form comes off; braces around 32 bare digits stay and
// fail the length check in parse.
std::string_view unwrapped(std::string_view text) {
  if (text.size() == kHyphenated + 2 && text.starts_with('{') && text.ends_with('}')) {
    return text.substr(1, kHyphenated);
  }
  if (text.size() == kHyphenated + kUrnPrefix.size() && ascii_lower(text).starts_with(kUrnPrefix)) {
    return text.substr(kUrnPrefix.size());
  }
  return text;
}

}  // namespace

Uuid Uuid::random() {
  return version4(random_bytes<16>());
}

Uuid Uuid::version4(ByteArray<16> bytes) {
  // The high half of byte 6 becomes 4 and the top two bits of byte 8 become 10, so 0xFF turns into
  // 0x4F and 0xBF.
  bytes[6] = (bytes[6] & 0x0F) | 0x40;
  bytes[8] = (bytes[8] & 0x3F) | 0x80;
  return {bytes};
}

Result<Uuid> Uuid::parse(std::string_view text) {
  text = unwrapped(text);
  const bool hyphenated = text.size() == kHyphenated;
  if (!hyphenated && text.size() != kDigits) return fail("invalid length");
  static constexpr ByteArray<256> kValues = digit_values();
  Uuid id;
  const char* next = text.data();
  for (size_t i = 0; i < id.bytes.size(); ++i) {
    if (hyphenated && hyphen_precedes(i) && *next++ != '-') return fail("invalid grouping");
    const uint8_t high = kValues[static_cast<uint8_t>(*next++)];
    const uint8_t low = kValues[static_cast<uint8_t>(*next++)];
    // Digit values end at 0x0F while kNoDigit has all bits set, so one test on the two combined
    // catches either being invalid.
    if ((high | low) == kNoDigit) return fail("invalid character");
    id.bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return id;
}

// Every listed item's id is written, so the text is filled in place.
std::string to_string(const Uuid& id) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text(kHyphenated, '-');
  size_t at = 0;
  for (size_t i = 0; i < id.bytes.size(); ++i) {
    // The string starts out as all hyphens, so skipping a position leaves one there.
    if (hyphen_precedes(i)) ++at;
    text[at++] = kDigits[id.bytes[i] >> 4];
    text[at++] = kDigits[id.bytes[i] & 15];
  }
  return text;
}

std::string new_request_id() {
  return to_string(Uuid::random());
}

}  // namespace tindrell
