#pragma once

#include <functional>
#include <tuple>

#include "platform/shell.h"
#include "qx-base/json.h"

// Turns a plain function into a command. Its signature says how the arguments are decoded and how
// the answer is encoded:
//
//     Result<ItemView, CoreError> get_item(App& app, std::string_view id);
//     handler(get_item, "id")
//
// A parameter is anything with a JSON form, or a `std::string_view` of a wiping buffer. It is
// required unless it is a `std::optional`. The function returns nothing, a value with a JSON form,
// or a `Result` of either, whose error reaches the page as its display text.

namespace tindrell::desktop {

struct App;

using platform::Answer;
using platform::Invoke;
using Handler = std::function<Answer(App&, const Invoke&)>;

namespace detail {

struct Argument {
  std::string_view key;
  bool required;
  void* value;
  json::Parsed<void> (*read)(json::Reader& in, void* value);
};

/// The failure names the command, and the argument if one is to blame.
Result<void> read_arguments(const Invoke& invoke, std::span<const Argument> arguments);

/// What holds a decoded parameter while the command runs.
template <class T>
struct Storage : std::type_identity<T> {};
template <>
struct Storage<std::string_view> : std::type_identity<SecretText> {};
template <class T>
struct Storage<std::optional<T>> : std::type_identity<std::optional<typename Storage<T>::type>> {};

template <class T>
constexpr bool kRequired = true;
template <class T>
constexpr bool kRequired<std::optional<T>> = false;

template <class T>
Argument argument(std::string_view key, T& value) {
  const auto read = [](json::Reader& in, void* into) {
    return json::Codec<T>::read(in, *static_cast<T*>(into));
  };
  return {key, kRequired<T>, &value, read};
}

template <class Run>
Answer answer_of(Run run) {
  using Outcome = std::invoke_result_t<Run>;
  if constexpr (std::is_void_v<Outcome>) {
    run();
    return SecretText("null");
  } else if constexpr (requires { typename Outcome::error_type; }) {
    auto result = as_text(run());
    if (!result) return fail(std::move(result).error());
    return answer_of([&result] { return *std::move(result); });
  } else {
    return json::write_secret(run());
  }
}

}  // namespace detail

/// A command that takes JSON arguments, one key for each parameter after the first.
template <class Outcome, class Self, class... Parameters>
auto handler(Outcome (*body)(Self&, Parameters...), std::same_as<const char*> auto... keys) {
  static_assert(sizeof...(keys) == sizeof...(Parameters), "one key for each parameter");
  return [=](Self& self, const Invoke& invoke) -> Answer {
    const auto run = [&](auto... values) -> Answer {
      const std::array<detail::Argument, sizeof...(keys)> arguments{
          detail::argument(keys, values)...};
      TRY(detail::read_arguments(invoke, arguments));
      return detail::answer_of([&] { return body(self, std::move(values)...); });
    };
    return run(typename detail::Storage<std::remove_cvref_t<Parameters>>::type()...);
  };
}

/// A command that takes the bytes of a file.
template <class Outcome>
Handler file_handler(Outcome (*body)(App&, ByteView)) {
  return [body](App& app, const Invoke& invoke) -> Answer {
    if (invoke.kind != Invoke::BodyKind::Raw) return fail("Expected the file's bytes.");
    return detail::answer_of([&] { return body(app, invoke.body); });
  };
}

}  // namespace tindrell::desktop
