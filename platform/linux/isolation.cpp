#include "platform/isolation.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace tindrell::platform {
namespace {

constexpr int kAnswerFd = STDERR_FILENO + 1;

/// Leaves the child its answer pipe and nothing else of the program's: no output, no socket, no
/// core dump of its memory, and no life beyond its parent's or its limit.
bool cut_loose(int pipe, std::chrono::seconds limit) {
  if (prctl(PR_SET_DUMPABLE, 0) != 0 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
  alarm(static_cast<unsigned>(limit.count()));
  if (dup2(pipe, kAnswerFd) < 0) return false;
  closefrom(kAnswerFd + 1);
  const int nowhere = open("/dev/null", O_WRONLY);
  return nowhere >= 0 && dup2(nowhere, STDOUT_FILENO) >= 0 && dup2(nowhere, STDERR_FILENO) >= 0;
}

bool send_answer(std::string_view answer) {
  while (!answer.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(write(kAnswerFd, answer.data(), answer.size()));
    if (count < 0) return false;
    answer.remove_prefix(count);
  }
  return true;
}

/// Being `noexcept`, it turns an exception into a crash before it can unwind into the copy of the
/// caller.
[[noreturn]] void be_child(const std::function<SecretText()>& work, int pipe,
                           std::chrono::seconds limit) noexcept {
  _exit(cut_loose(pipe, limit) && send_answer(work()) ? EXIT_SUCCESS : EXIT_FAILURE);
}

SecretText read_to_end(int pipe) {
  SecretText answer;
  Secret<4096> chunk;
  ssize_t count = 0;
  while ((count = TEMP_FAILURE_RETRY(read(pipe, chunk.data(), chunk.size()))) > 0) {
    answer.append(text_of(ByteView(chunk).first(count)));
  }
  return answer;
}

std::optional<SecretText> await_answer(pid_t child, int pipe, std::stop_token stop) {
  SecretText answer;
  {
    // Gone before the child is reaped, after which its id could be another process's.
    const std::stop_callback end_child(std::move(stop), [child] { kill(child, SIGKILL); });
    answer = read_to_end(pipe);
  }
  int status = 0;
  if (TEMP_FAILURE_RETRY(waitpid(child, &status, 0)) != child) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != EXIT_SUCCESS) return std::nullopt;
  return answer;
}

}  // namespace

std::optional<SecretText> run_isolated(const std::function<SecretText()>& work,
                                       std::chrono::seconds limit, std::stop_token stop) {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) return std::nullopt;
  const auto [reading, writing] = ends;

  const pid_t child = fork();
  if (child == 0) be_child(work, writing, limit);
  close(writing);
  std::optional<SecretText> answer;
  if (child > 0) answer = await_answer(child, reading, std::move(stop));
  close(reading);
  return answer;
}

}  // namespace tindrell::platform
