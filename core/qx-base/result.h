#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tindrell {

/// A value or the error that took its place; the compiler refuses to let one be ignored.
/// Each module names its own error type. A plain `Result<T>` fails with a text for the user.
template <class T, class E = std::string>
struct [[nodiscard]] Result : std::expected<T, E> {
  using std::expected<T, E>::expected;
};

/// The failing `Result` of any function whose error type can be made from `error`.
template <class E>
std::unexpected<std::decay_t<E>> fail(E&& error) {
  return std::unexpected<std::decay_t<E>>(std::forward<E>(error));
}

/// The same result with its error passed through `convert`.
template <class T, class E, class Convert>
auto map_error(Result<T, E> result, Convert&& convert)
    -> Result<T, std::decay_t<std::invoke_result_t<Convert, E>>> {
  if (!result) return fail(std::invoke(convert, std::move(result).error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return *std::move(result);
  }
}

/// The same result with its error as display text, behind `prefix`.
template <class T, class E>
Result<T> as_text(Result<T, E> result, std::string_view prefix = {}) {
  return map_error(std::move(result), [prefix](const E& error) {
    if constexpr (std::is_same_v<E, std::string>) {
      return std::string(prefix) + error;
    } else {
      return std::string(prefix) + to_string(error);
    }
  });
}

namespace detail {
template <class T, class E>
T take_value(Result<T, E>& result) {
  if constexpr (!std::is_void_v<T>) return *std::move(result);
}
}  // namespace detail

}  // namespace tindrell

/// The value of a `Result`, or else returns its error from the enclosing function.
/// Keep it out of braced initialisers: leaving one early would skip destructors.
#define TRY(...) TINDRELL_TRY(TINDRELL_JOIN(tried_, __COUNTER__), __VA_ARGS__)

#define TINDRELL_JOIN(a, b) TINDRELL_JOIN_EXPANDED(a, b)
#define TINDRELL_JOIN_EXPANDED(a, b) a##b
#define TINDRELL_TRY(result, ...)                                    \
  ({                                                                 \
    auto result = (__VA_ARGS__);                                     \
    if (!result) return ::tindrell::fail(std::move(result).error()); \
    ::tindrell::detail::take_value(result);                          \
  })
