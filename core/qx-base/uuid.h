#pragma once

#include <compare>

#include "qx-base/bytes.h"
#include "qx-base/result.h"

namespace tindrell {

/// Sixteen bytes in the order of the text form. The default is the nil UUID.
struct Uuid {
  ByteArray<16> bytes{};

  static Uuid random();
  /// The given bytes with the version and variant bits of a version 4 UUID.
  static Uuid version4(ByteArray<16> bytes);
  /// Reads 32 digits, or the hyphenated form: bare, in braces or behind "urn:uuid:".
  static Result<Uuid> parse(std::string_view text);

  bool is_nil() const { return *this == Uuid{}; }
  auto operator<=>(const Uuid&) const = default;
};

/// 36 characters: lower case, hyphenated.
std::string to_string(const Uuid& id);

/// A new random UUID as text.
std::string new_request_id();

}  // namespace tindrell
