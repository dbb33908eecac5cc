/*
 * Takes a code apart into prefix, version and query fields, and puts one together from the same
 * parts. Parsing checks length, question mark, prefix and version in that order before it decodes
 * the query. Callers then pick fields by key through CodeFields, which treats a repeated key as an
 * error unless they ask for all values.
 */
#include "qx-sync/onboarding/code_text.h"

#include "qx-base/text.h"

namespace tindrell {
namespace {

// Parser and builder share this limit, so a code that was built is not refused for its length.
constexpr size_t kMaxCodeBytes = 512;
constexpr std::string_view kVersion = "v1";
// Includes the query's own separators, so a value holding `&` or `=` cannot split a field.
// URL-safe base64's `-` and `_` are not listed.
constexpr std::string_view kEscapedInForms = R"(!"#$%&'()+,/:;<=>?@[\]^`{|}~ )";

SyncError refusal(std::string text) {
  return {SyncError::Config, std::move(text)};
}

}  // namespace

SyncError invalid_code(std::string_view what) {
  return refusal("setup code: invalid " + std::string(what));
}

void CodeFields::add(std::string key, std::string_view value) {
  pairs.push_back({std::move(key), SecretText(value)});
}

std::vector<std::string_view> CodeFields::all(std::string_view key) const {
  // The views point into `pairs`, so they must not outlive it or be used after add() has changed
  // it.
  std::vector<std::string_view> values;
  for (const QueryPair& pair : pairs) {
    if (pair.name == key) values.push_back(pair.value);
  }
  return values;
}

SyncResult<std::optional<std::string_view>> CodeFields::optional(std::string_view key) const {
  const std::vector<std::string_view> values = all(key);
  // Two values are refused even when they are equal, rather than letting the first one win.
  if (values.size() > 1) return fail(refusal("setup code: repeated " + std::string(key)));
  if (values.empty()) return std::nullopt;
  return values.front();
}

SyncResult<std::string_view> CodeFields::required(std::string_view key,
                                                  std::string_view what) const {
  const std::optional<std::string_view> value = TRY(optional(key));
  if (!value) return fail(invalid_code(what));
  return *value;
}

SyncResult<CodeFields> parse_onboarding_code(std::string_view text, std::string_view prefix) {
  text = trim(text);
  if (text.size() > kMaxCodeBytes) return fail(refusal("setup code is too long"));
  const size_t mark = text.find('?');
  if (mark == std::string_view::npos) return fail(invalid_code("format"));

  const std::string_view head = text.substr(0, mark);
  if (ascii_lower(head.substr(0, prefix.size())) != prefix) {
    return fail(refusal("not a Tindrell setup code"));
  }
  if (head.substr(prefix.size()) != kVersion) {
    return fail(refusal("this code needs a newer version of Tindrell"));
  }
  return CodeFields{parse_query(text.substr(mark + 1))};
}

std::optional<SecretText> build_onboarding_code(const CodeFields& fields, std::string_view prefix) {
  SecretText text(prefix);
  text.append(kVersion);
  char separator = '?';
  for (const QueryPair& pair : fields.pairs) {
    // Yields `?` before the first pair and `&` before each later one.
    text.push_back(std::exchange(separator, '&'));
    text.append(pair.name);
    text.push_back('=');
    text.append(percent_encode(pair.value, kEscapedInForms));
  }
  // Measured after escaping, which lengthens the values.
  if (text.size() > kMaxCodeBytes) return std::nullopt;
  return text;
}

}  // namespace tindrell
