#pragma once

#include <memory>

#include "qx-base/bytes.h"

// Types that overwrite their bytes with zeros when they let go of them, so that no call site has
// to.

namespace tindrell {

/// Zeroes memory in a way that the optimiser cannot drop.
void wipe(void* memory, size_t size);

/// Zeroes the stack below the caller, where calls that have returned left copies of what they
/// handled.
void scrub_stack();

/// Takes the same time wherever the two differ; only their lengths can leak.
bool constant_time_equal(ByteView a, ByteView b);

/// A key of `N` bytes, all zero to begin with.
template <size_t N>
class Secret {
 public:
  Secret() = default;
  explicit Secret(std::span<const uint8_t, N> bytes) {
    std::copy(bytes.begin(), bytes.end(), begin());
  }
  Secret(const Secret&) = default;
  Secret& operator=(const Secret&) = default;
  ~Secret() { wipe(data(), N); }

  static constexpr size_t size() { return N; }
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  uint8_t* begin() { return data(); }
  const uint8_t* begin() const { return data(); }
  uint8_t* end() { return data() + N; }
  const uint8_t* end() const { return data() + N; }

  friend bool operator==(const Secret& a, const Secret& b) { return constant_time_equal(a, b); }

 private:
  ByteArray<N> bytes_{};
};

template <class T>
struct WipingAllocator {
  using value_type = T;

  WipingAllocator() = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>& /*other*/) {}

  T* allocate(size_t count) { return std::allocator<T>().allocate(count); }
  void deallocate(T* memory, size_t count) {
    wipe(memory, count * sizeof(T));
    std::allocator<T>().deallocate(memory, count);
  }
  bool operator==(const WipingAllocator&) const = default;
};

/// Also wipes the old storage whenever it grows.
template <class T>
using SecretVector = std::vector<T, WipingAllocator<T>>;
using SecretBytes = SecretVector<uint8_t>;

/// Secret UTF-8 text. Not a `std::string`, which keeps short texts where no allocator sees them.
class SecretText {
 public:
  using value_type = char;

  SecretText() = default;
  explicit SecretText(std::string_view text) { append(text); }

  std::string_view view() const { return {chars_.data(), chars_.size()}; }
  operator std::string_view() const { return view(); }
  size_t size() const { return chars_.size(); }
  bool empty() const { return chars_.empty(); }
  char* data() { return chars_.data(); }

  void push_back(char c) { chars_.push_back(c); }
  void append(std::string_view text);
  void reserve(size_t size) { chars_.reserve(size); }
  void resize(size_t size) { chars_.resize(size); }
  void clear();

  friend bool operator==(const SecretText& a, std::string_view b) {
    return constant_time_equal(bytes_of(a), bytes_of(b));
  }
  friend bool operator==(const SecretText& a, const SecretText& b) { return a == b.view(); }

 private:
  SecretVector<char> chars_;
};

}  // namespace tindrell
