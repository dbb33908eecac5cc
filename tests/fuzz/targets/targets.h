#pragma once

#include <fmt/format.h>

#include <array>
#include <source_location>

#include "qx-base/json.h"

// One function for each kind of input that arrives from outside. It must survive any bytes, and
// aborts when one of its checks fails. Its seeds are in tests/fuzz/corpus/<name>.

namespace tindrell::fuzz {

// Each tells whether the input was well-formed.
bool json_text(std::string_view input);
bool item(std::string_view input);
bool url(std::string_view input);
bool onboarding_code(std::string_view input);
bool manifest(std::string_view input);
bool sync_answer(std::string_view input);
bool bridge_frames(std::string_view input);
bool setup_file(std::string_view input);

struct Target {
  std::string_view name;
  bool (*run)(std::string_view input);
};

inline constexpr std::array<Target, 8> kTargets = {{
    {"json", json_text},
    {"item", item},
    {"url", url},
    {"code", onboarding_code},
    {"manifest", manifest},
    {"sync_answer", sync_answer},
    {"bridge", bridge_frames},
    {"setup_file", setup_file},
}};

inline void check(bool holds, std::source_location at = std::source_location::current()) {
  if (holds) return;
  fmt::print(stderr, "{}:{}: check failed\n", at.file_name(), at.line());
  std::abort();
}

/// Whether `input` is a `T`. If so, what we write of it must read back and write the same again.
template <class T>
bool reads_as(std::string_view input) {
  const json::Parsed<T> value = json::read<T>(input);
  if (!value) return false;
  const std::string written = json::write(*value);
  const json::Parsed<T> again = json::read<T>(written);
  check(again && json::write(*again) == written);
  return true;
}

}  // namespace tindrell::fuzz
