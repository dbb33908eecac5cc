#pragma once

#include <compare>
#include <utility>
#include <variant>

#include "qx-base/bytes.h"

namespace tindrell::desktop {

/// A version by Semantic Versioning 2.0, ordered by its rules of precedence.
struct Version {
  /// Numbers come before words.
  using Identifier = std::variant<uint64_t, std::string>;

  /// Major, minor and patch.
  std::array<uint64_t, 3> numbers{};
  /// False for a pre-release, which comes before the release of the same numbers.
  bool released = true;
  std::vector<Identifier> pre_release;

  /// Build metadata is checked and dropped.
  static std::optional<Version> parse(std::string_view text);

  std::strong_ordering operator<=>(const Version&) const = default;
};

}  // namespace tindrell::desktop
