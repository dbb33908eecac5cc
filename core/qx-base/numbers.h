#pragma once

#include <charconv>
#include <concepts>
#include <limits>
#include <optional>
#include <string_view>

namespace tindrell {

/// One more than `value`, stopping at the largest `T`.
template <std::integral T>
constexpr T saturating_next(T value) {
  return value == std::numeric_limits<T>::max() ? value : value + 1;
}

/// The number that the whole of `text` spells, if it fits a `T`. No white space, no plus sign.
template <std::integral T>
std::optional<T> parse_integer(std::string_view text, int base = 10) {
  T value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace tindrell
