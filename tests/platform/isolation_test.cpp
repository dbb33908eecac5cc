#include "platform/isolation.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <thread>

namespace tindrell::platform {
namespace {

constexpr std::chrono::seconds kAmple{200};

[[noreturn]] SecretText hang() {
  while (true) pause();
}

TEST(Isolation, ReturnsAnAnswerLargerThanAPipeAndKeepsTheOutputQuiet) {
  const std::string answer(1 << 20, 'a');
  const auto noisy = [&answer] {
    std::fputs("noise\n", stderr);
    return SecretText(answer);
  };
  testing::internal::CaptureStderr();
  const std::optional<SecretText> returned = run_isolated(noisy, kAmple, {});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(returned == answer);
}

TEST(Isolation, OutlivesWorkThatAbortsExitsOrThrows) {
  EXPECT_FALSE(run_isolated([]() -> SecretText { std::abort(); }, kAmple, {}));
  EXPECT_FALSE(run_isolated([]() -> SecretText { _exit(1); }, kAmple, {}));
  EXPECT_FALSE(run_isolated([]() -> SecretText { throw std::bad_alloc(); }, kAmple, {}));
}

TEST(Isolation, EndsEndlessWorkAtItsLimitOrOnRequest) {
  EXPECT_FALSE(run_isolated(hang, std::chrono::seconds(1), {}));

  const std::jthread stopped_on_leaving(
      [](std::stop_token stop) { EXPECT_FALSE(run_isolated(hang, std::chrono::hours(1), stop)); });
}

}  // namespace
}  // namespace tindrell::platform
