#pragma once

#include <source_location>
#include <stdexcept>

#include "qx-base/result.h"
#include "qx-base/secret.h"

namespace tindrell::test {

/// The error's display text, or "ok": `EXPECT_EQ(outcome(core.list_items()), "vault is locked")`.
template <class T, class E>
std::string outcome(const Result<T, E>& result) {
  return result ? "ok" : as_text(Result<void, E>(fail(result.error()))).error();
}

/// The value of a result that has to succeed; an error ends the test and says where.
template <class T, class E>
T must(Result<T, E> result, std::source_location where = std::source_location::current()) {
  if (!result) {
    throw std::runtime_error(std::string(where.file_name()) + ":" + std::to_string(where.line()) +
                             ": " + outcome(result));
  }
  return detail::take_value(result);
}

inline Bytes hex(std::string_view digits) {
  return decode_hex(digits).value();
}

}  // namespace tindrell::test
