#pragma once

#include "qx-base/url.h"
#include "qx-sync/error.h"

// The form that setup codes and join codes share: a prefix, a version and a form-encoded query.

namespace tindrell {

/// The refusal of a code for its `what`, such as "ticket".
SyncError invalid_code(std::string_view what);

/// The decoded query of a code. Keys that nobody asks for are ignored.
struct CodeFields {
  std::vector<QueryPair> pairs;

  void add(std::string key, std::string_view value);

  std::vector<std::string_view> all(std::string_view key) const;
  /// Fails when the key is repeated.
  SyncResult<std::optional<std::string_view>> optional(std::string_view key) const;
  /// Also fails, as an invalid `what`, when it is missing.
  SyncResult<std::string_view> required(std::string_view key, std::string_view what) const;
};

SyncResult<CodeFields> parse_onboarding_code(std::string_view text, std::string_view prefix);

/// None when the code would be too long to be read back.
std::optional<SecretText> build_onboarding_code(const CodeFields& fields, std::string_view prefix);

}  // namespace tindrell
