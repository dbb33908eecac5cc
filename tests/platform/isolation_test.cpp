#include "platform/isolation.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <mutex>
#include <thread>

namespace tindrell::platform {
namespace {

constexpr IsolatedWork::Limits kAmple{std::chrono::seconds(200), 4 << 20, size_t{1} << 30};

std::optional<std::string> run(IsolatedWork& work, std::string_view input = {},
                               std::stop_token stop = {}) {
  const std::optional<SecretText> answer = work.run(bytes_of(input), std::move(stop));
  return answer ? std::optional(std::string(*answer)) : std::nullopt;
}

[[noreturn]] SecretText hang(ByteView /*input*/) {
  while (true) pause();
}

TEST(Isolation, PassesMoreThanASocketHoldsAndKeepsTheOutputQuiet) {
  const auto noisy = [](ByteView input) {
    std::fputs("noise\n", stderr);
    return SecretText(text_of(input.last(1 << 20)));
  };
  const std::string answer(1 << 20, 'a');
  testing::internal::CaptureStderr();
  const auto returned = run(*isolate(noisy, kAmple), std::string(3 << 20, 'b') + answer);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(returned == answer);
}

TEST(Isolation, SharesNoLaterSecretOrLockAndNoFileAndDumpsNoCore) {
  std::mutex lock;
  std::string secret = "none yet";
  const int file = fcntl(STDERR_FILENO, F_DUPFD, 100);
  const auto look_around = [&](ByteView /*input*/) {
    if (!lock.try_lock()) return SecretText("a held lock");
    if (fcntl(file, F_GETFD) >= 0) return SecretText("an open file");
    if (prctl(PR_GET_DUMPABLE) != 0) return SecretText("a core dump");
    return SecretText(secret);
  };
  const auto work = isolate(look_around, kAmple);
  close(file);

  const std::scoped_lock held(lock);
  secret = "the vault key";
  EXPECT_EQ(run(*work), "none yet");
}

TEST(Isolation, OutlivesWorkThatAbortsExitsThrowsOrTakesTooMuchMemory) {
  const auto misbehave = [](ByteView input) {
    const std::string_view how = text_of(input);
    if (how == "abort") std::abort();
    if (how == "exit") _exit(0);
    if (how == "throw") throw std::bad_alloc();
    const size_t size = how == "hoard" ? 2 * kAmple.memory_bytes : 1;
    if (mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) == MAP_FAILED) _exit(1);
    return SecretText("fine");
  };
  const auto work = isolate(misbehave, kAmple);
  for (const char* how : {"abort", "exit", "throw", "hoard"}) EXPECT_FALSE(run(*work, how)) << how;
  EXPECT_EQ(run(*work), "fine");
}

TEST(Isolation, EndsEndlessWorkAtItsLimitOrOnRequest) {
  IsolatedWork::Limits limits = kAmple;
  limits.time = std::chrono::seconds(1);
  EXPECT_FALSE(run(*isolate(hang, limits)));

  limits.time = std::chrono::hours(1);
  const auto work = isolate(hang, limits);
  const std::jthread stopped_on_leaving(
      [&](std::stop_token stop) { EXPECT_FALSE(run(*work, "", std::move(stop))); });
}

}  // namespace
}  // namespace tindrell::platform
