#include "platform/isolation.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/environment.h"
#include "platform/frame.h"
#include "platform/linux/socket_connection.h"

// A fork of the running program would hold its keys, and any lock that another thread had at that
// moment. So a launcher is forked once, before there are either, and does nothing but wait. For
// each run it is handed a socket and forks a worker, which reads one frame and answers with one.

namespace tindrell::platform {
namespace {

using Work = IsolatedWork::Work;
using Limits = IsolatedWork::Limits;

/// Where the launcher finds its requests, and a worker its socket.
constexpr int kChannel = STDERR_FILENO + 1;

IoResult<std::pair<Descriptor, Descriptor>> socket_pair() {
  std::array<int, 2> ends{};
  TRY(system_call([&] { return socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()); }));
  return std::pair(Descriptor(ends[0]), Descriptor(ends[1]));
}

/// A message of one byte that carries a descriptor.
struct Handover {
  uint8_t byte = 0;
  iovec data{&byte, sizeof byte};
  alignas(cmsghdr) ByteArray<CMSG_SPACE(sizeof(int))> control{};
  msghdr message{.msg_iov = &data,
                 .msg_iovlen = 1,
                 .msg_control = control.data(),
                 .msg_controllen = control.size()};
};

IoResult<void> send_descriptor(const Descriptor& channel, Descriptor sent) {
  Handover handover;
  cmsghdr* header = CMSG_FIRSTHDR(&handover.message);
  header->cmsg_len = CMSG_LEN(sizeof(int));
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  const int number = sent.get();
  std::memcpy(CMSG_DATA(header), &number, sizeof number);
  TRY(system_call([&] { return sendmsg(channel.get(), &handover.message, MSG_NOSIGNAL); }));
  return {};
}

/// None once the program has gone.
std::optional<Descriptor> receive_descriptor() {
  Handover handover;
  const auto count = system_call([&] { return recvmsg(kChannel, &handover.message, 0); });
  const cmsghdr* header = CMSG_FIRSTHDR(&handover.message);
  if (count.value_or(0) == 0 || !header) return std::nullopt;
  int number = -1;
  std::memcpy(&number, CMSG_DATA(header), sizeof number);
  return Descriptor(number);
}

/// Leaves this process its channel, and standard streams that lead nowhere.
bool keep_only(const Descriptor& channel) {
  if (dup2(channel.get(), kChannel) < 0) return false;
  const int nowhere = open("/dev/null", O_RDWR);
  if (nowhere < 0) return false;
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (dup2(nowhere, stream) < 0) return false;
  }
  closefrom(kChannel + 1);
  return true;
}

/// The input may be a secret, so there is no core dump either.
bool confine(const Limits& limits) {
  alarm(static_cast<unsigned>(limits.time.count()));
  size_t pages_in_use = 0;
  std::ifstream("/proc/self/statm") >> pages_in_use;
  const rlim_t most = pages_in_use * static_cast<size_t>(getpagesize()) + limits.memory_bytes;
  const rlimit memory{most, most};
  // Refused only where a lower limit holds already.
  setrlimit(RLIMIT_AS, &memory);
  return prctl(PR_SET_DUMPABLE, 0) == 0 && prctl(PR_SET_PDEATHSIG, SIGKILL) == 0;
}

// Being `noexcept`, these two turn an exception into a crash before it can unwind into the copy of
// their caller.

[[noreturn]] void be_worker(const Descriptor& socket, const Work& work,
                            const Limits& limits) noexcept {
  if (!keep_only(socket) || !confine(limits)) _exit(EXIT_FAILURE);
  SocketConnection program{Descriptor(kChannel)};
  const auto input = read_frame(program, limits.input_bytes);
  const bool answered = input && *input && write_frame(program, work(bytes_of(**input)));
  _exit(answered ? EXIT_SUCCESS : EXIT_FAILURE);
}

[[noreturn]] void be_launcher(const Descriptor& channel, const Work& work,
                              const Limits& limits) noexcept {
  if (!keep_only(channel)) _exit(EXIT_FAILURE);
  set_thread_name("isolated-work");
  std::signal(SIGCHLD, SIG_IGN);  // The system reaps the workers.
  while (const std::optional<Descriptor> socket = receive_descriptor()) {
    if (fork() == 0) be_worker(*socket, work, limits);
  }
  _exit(EXIT_SUCCESS);
}

class Launcher final : public IsolatedWork {
 public:
  /// Should the system refuse a process, every run fails.
  Launcher(const Work& work, const Limits& limits) : input_limit_(limits.input_bytes) {
    auto ends = socket_pair();
    if (!ends) return;
    process_ = fork();
    if (process_ == 0) be_launcher(ends->second, work, limits);
    channel_ = std::move(ends->first);
  }

  ~Launcher() override {
    if (process_ <= 0) return;
    shutdown(channel_.get(), SHUT_RDWR);
    std::ignore = system_call([this] { return waitpid(process_, nullptr, 0); });
  }

  std::optional<SecretText> run(ByteView input, std::stop_token stop) override {
    return ask_worker(input, std::move(stop)).value_or(std::nullopt);
  }

 private:
  IoResult<std::optional<SecretText>> ask_worker(ByteView input, std::stop_token stop) {
    auto [ours, theirs] = TRY(socket_pair());
    TRY(send_descriptor(channel_, std::move(theirs)));
    SocketConnection worker(std::move(ours));
    const std::stop_callback on_stop(std::move(stop), [&worker] { worker.interrupt(); });
    TRY(write_frame(worker, text_of(input), input_limit_));
    return read_frame(worker);
  }

  size_t input_limit_;
  pid_t process_ = -1;
  Descriptor channel_;
};

}  // namespace

std::unique_ptr<IsolatedWork> isolate(const Work& work, Limits limits) {
  return std::make_unique<Launcher>(work, limits);
}

}  // namespace tindrell::platform
