/*
 * Lower-cases and normalises text with ICU, ending the program if ICU reports a failure. Pure
 * ASCII is lower-cased without it. Normalising goes from UTF-8 to UTF-16, decomposes there and
 * converts back, with each stage held in a wiping buffer.
 */
#include "qx-base/unicode.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include "qx-base/log.h"
#include "qx-base/text.h"

namespace tindrell {
namespace {

template <class Sized>
int32_t icu_size(const Sized& sized) {
  // ICU counts in int32_t; a longer text ends the program instead of wrapping to a wrong length.
  require(sized.size() <= INT32_MAX, "measuring a text");
  return static_cast<int32_t>(sized.size());
}

/// Runs an ICU function twice: once to learn the size of its output, once to write it.
template <class Buffer, class Convert>
Buffer converted(Convert convert) {
  UErrorCode status = U_ZERO_ERROR;
  Buffer out;
  out.resize(static_cast<size_t>(convert(nullptr, 0, &status)));
  // The sizing pass had no room and so leaves an overflow error behind, and ICU functions do
  // nothing when handed a failed status. A genuine failure shows up again in the second pass.
  status = U_ZERO_ERROR;
  convert(out.data(), icu_size(out), &status);
  require(U_SUCCESS(status) != 0, "converting a text");
  return out;
}

}  // namespace

void append_lower(std::string& out, std::string_view text) {
  if (is_ascii(text)) {
    // Text already in out keeps its case; only what is appended from here on changes.
    const size_t start = out.size();
    out.append(text);
    std::for_each(out.begin() + static_cast<ptrdiff_t>(start), out.end(),
                  [](char& c) { c = ascii_lower(c); });
    return;
  }
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale selects the root rules, so "I" becomes "i" whatever the user's language.
  icu::CaseMap::utf8ToLower("", 0, {text.data(), icu_size(text)}, sink, nullptr, status);
  require(U_SUCCESS(status) != 0, "lower-casing a text");
}

std::string to_lower(std::string_view text) {
  std::string lower;
  lower.reserve(text.size());
  append_lower(lower, text);
  return lower;
}

SecretText normalize_nfkd(std::string_view text) {
  if (text.empty()) return {};
  using Utf16 = SecretVector<UChar>;
  const auto wide = converted<Utf16>([&](UChar* out, int32_t room, UErrorCode* status) {
    int32_t size = 0;
    // Malformed sequences turn into U+FFFD here instead of failing the conversion.
    u_strFromUTF8WithSub(out, room, &size, text.data(), icu_size(text), kReplacementChar, nullptr,
                         status);
    return size;
  });
  const auto normal = converted<Utf16>([&](UChar* out, int32_t room, UErrorCode* status) {
    const UNormalizer2* nfkd = unorm2_getNFKDInstance(status);
    return unorm2_normalize(nfkd, wide.data(), icu_size(wide), out, room, status);
  });
  return converted<SecretText>([&](char* out, int32_t room, UErrorCode* status) {
    int32_t size = 0;
    u_strToUTF8(out, room, &size, normal.data(), icu_size(normal), status);
    return size;
  });
}

}  // namespace tindrell
