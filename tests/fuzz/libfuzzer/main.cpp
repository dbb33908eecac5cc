/*
 * Hands each libFuzzer input to the one target that TINDRELL_FUZZ_TARGET names, looked up once at
 * the first input; a name missing from kTargets aborts the run.
 */
#include <cstdlib>

#include "tests/fuzz/targets/targets.h"

namespace tindrell::fuzz {
namespace {

const Target& chosen_target() {
  const char* name = std::getenv("TINDRELL_FUZZ_TARGET");
  const auto* found = std::ranges::find(kTargets, name ? name : "", &Target::name);
  check(found != kTargets.end());
  return *found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Target& target = chosen_target();
  target.run(text_of({data, size}));
  return 0;
}

}  // namespace tindrell::fuzz
