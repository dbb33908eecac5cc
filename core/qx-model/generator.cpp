/*
 * Builds a random password in three passes: one character from each chosen class, more from the
 * pool of all those classes until the length is reached, then a shuffle.
 */
#include "qx-model/generator.h"

#include "qx-base/random.h"

namespace tindrell::generator {
namespace {

constexpr uint64_t kMinLength = 8;
constexpr uint64_t kMaxLength = 128;
constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kSymbols = "!@#$%^&*()-_=+[]{};:,.?/~";

bool is_ambiguous(char c) {
  return std::string_view("0O1lI|").contains(c);
}

// Leaves no class empty: the digits, for one, lose 0 and 1 and keep eight.
std::string filter_ambiguous(std::string_view all, const GeneratorOptions& options) {
  std::string chars(all);
  if (options.avoid_ambiguous) std::erase_if(chars, is_ambiguous);
  return chars;
}

std::vector<std::string> chosen_classes(const GeneratorOptions& options) {
  std::vector<std::string> classes;
  if (options.lower) classes.push_back(filter_ambiguous(kLower, options));
  if (options.upper) classes.push_back(filter_ambiguous(kUpper, options));
  if (options.digits) classes.push_back(filter_ambiguous(kDigits, options));
  if (options.symbols) classes.push_back(filter_ambiguous(kSymbols, options));
  if (classes.empty()) classes.emplace_back(kLower);
  return classes;
}

// `size` must be above zero and fit in 32 bits, which holds for the short strings used here.
size_t random_index(size_t size) {
  return random_below(static_cast<uint32_t>(size));
}

}  // namespace

SecretText generate(const GeneratorOptions& options) {
  SecretText password;
  std::string pool;
  for (const std::string& chars : chosen_classes(options)) {
    // At most four classes against a minimum length of 8, so this pass cannot overshoot.
    password.push_back(chars[random_index(chars.size())]);
    pool += chars;
  }
  // A length of 0 becomes 8, and 500 becomes 128.
  const uint64_t length = std::clamp(options.length, kMinLength, kMaxLength);
  while (password.size() < length) password.push_back(pool[random_index(pool.size())]);
  // A Fisher-Yates shuffle. Without it the first character would always come from the first chosen
  // class.
  for (size_t i = password.size() - 1; i > 0; --i) {
    std::swap(password.data()[i], password.data()[random_index(i + 1)]);
  }
  return password;
}

}  // namespace tindrell::generator
