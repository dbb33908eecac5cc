#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tindrell {

/// Bytes that anyone may see. Secrets have types of their own in secret.h.
using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;
template <size_t N>
using ByteArray = std::array<uint8_t, N>;

inline ByteView bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string_view text_of(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// The parts one after the other, in a `Bytes` or a `SecretBytes`.
template <class Buffer = Bytes>
Buffer concat(std::initializer_list<ByteView> parts) {
  size_t size = 0;
  for (const ByteView part : parts) size += part.size();
  Buffer joined(size);
  auto out = joined.begin();
  for (const ByteView part : parts) out = std::copy(part.begin(), part.end(), out);
  return joined;
}

inline Bytes to_bytes(ByteView bytes) {
  return {bytes.begin(), bytes.end()};
}

/// A copy as a `ByteArray` or a `Secret`; none unless `bytes` has exactly that size.
template <class Fixed>
std::optional<Fixed> to_fixed(ByteView bytes) {
  std::optional<Fixed> fixed(std::in_place);
  if (bytes.size() != fixed->size()) return std::nullopt;
  std::copy(bytes.begin(), bytes.end(), fixed->begin());
  return fixed;
}

template <std::unsigned_integral T>
constexpr ByteArray<sizeof(T)> little_endian(T value) {
  ByteArray<sizeof(T)> bytes{};
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

template <std::unsigned_integral T>
constexpr ByteArray<sizeof(T)> big_endian(T value) {
  ByteArray<sizeof(T)> bytes = little_endian(value);
  std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

/// The number in the first `sizeof(T)` bytes, which must exist.
template <std::unsigned_integral T>
constexpr T read_little_endian(ByteView bytes) {
  T value = 0;
  for (size_t i = sizeof(T); i-- > 0;) value = static_cast<T>(value << 8 | bytes[i]);
  return value;
}

/// The number in the first `sizeof(T)` bytes, which must exist.
template <std::unsigned_integral T>
constexpr T read_big_endian(ByteView bytes) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value = static_cast<T>(value << 8 | bytes[i]);
  return value;
}

/// Lower-case hexadecimal.
std::string encode_hex(ByteView bytes);
/// Reads digits of either case.
std::optional<Bytes> decode_hex(std::string_view text);
std::optional<uint8_t> hex_digit(char digit);

}  // namespace tindrell
