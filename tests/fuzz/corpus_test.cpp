#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/fuzz/targets/targets.h"

namespace tindrell::fuzz {
namespace {

class FuzzCorpus : public testing::TestWithParam<Target> {};

// A seed that went stale would leave the fuzzer outside the code that it is meant to reach.
TEST_P(FuzzCorpus, AcceptsEverySeedButThoseNamedBad) {
  const auto folder = std::filesystem::path("tests/fuzz/corpus") / GetParam().name;
  ASSERT_FALSE(std::filesystem::is_empty(folder));
  for (const std::filesystem::path& seed : std::filesystem::directory_iterator(folder)) {
    std::ifstream file(seed, std::ios::binary);
    const std::string input(std::istreambuf_iterator<char>(file), {});
    EXPECT_EQ(GetParam().run(input), !seed.filename().string().starts_with("bad-")) << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, testing::ValuesIn(kTargets),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tindrell::fuzz
