#include "platform/linux/shell/second_start.h"

#include <fmt/core.h>
#include <sys/file.h>

#include <chrono>
#include <thread>

#include "platform/linux/bus.h"
#include "platform/linux/deadline.h"
#include "platform/linux/shell/handover.h"
#include "platform/linux/shell/phase.h"
#include "qx-base/log.h"

namespace tindrell::platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

/// How long a later start waits for the program on the folder to answer, where it runs.
constexpr milliseconds kHandoverDeadline{3000};
/// How long it waits for a program that says it is starting to run, or that it is quitting to end.
constexpr milliseconds kStartingDeadline{30000};
constexpr milliseconds kQuittingDeadline{15000};
/// Between asks, while that program is not on the bus: it is starting, or ending, or elsewhere.
constexpr milliseconds kAskAgain{50};

milliseconds patience_with(Phase phase) {
  switch (phase) {
    case Phase::Starting: return kStartingDeadline;
    case Phase::Quitting: return kQuittingDeadline;
    case Phase::Running: break;
  }
  return kHandoverDeadline;
}

/// Why this start gives up on a program that runs, or that says it is starting or quitting.
std::string gave_up(const fs::path& place, const std::string& title, Phase phase,
                    const Handover& handover) {
  const std::string folder = " on the data folder " + place.string();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(patience_with(phase));
  if (phase != Phase::Running) {
    const char* doing = phase == Phase::Starting ? " is still starting" : " is still quitting";
    return fmt::format("{}{}{}, after {} seconds", title, doing, folder, seconds.count());
  }
  std::string text = title + " already runs" + folder + " and does not answer";
  if (!handover.failure.empty()) text += ": " + handover.failure;
  return text;
}

}  // namespace

IoResult<int> take(const Descriptor& lock) {
  return system_call([&] { return flock(lock.get(), LOCK_EX | LOCK_NB); });
}

Result<std::optional<Descriptor>> hand_over(const fs::path& place,
                                            const std::optional<std::string>& id,
                                            const std::string& title, Descriptor lock) {
  const std::optional<std::string> address = session_bus_address();
  Object<GDBusConnection> bus;
  bool dialled = false;
  std::optional<Phase> phase;
  std::optional<Deadline> deadline;
  while (!take(lock)) {
    if (const Phase now = announced(lock); now != phase) {
      phase = now;
      deadline.emplace(patience_with(now));
    }
    if (*phase == Phase::Running && id && address) {
      if (!std::exchange(dialled, true)) {
        bus = connect_to_bus(address->c_str(), deadline->cancellable());
      }
      const Handover handover = bus ? ask_to_come_forward(bus.get(), *id, deadline->cancellable())
                                    : Handover{Handover::Outcome::Absent, {}};
      // What a program that has begun to quit says does not count: it is waited for instead.
      if (handover.outcome != Handover::Outcome::Absent && announced(lock) == Phase::Running) {
        if (handover.outcome == Handover::Outcome::Answered) return std::nullopt;
        return fail(gave_up(place, title, *phase, handover));
      }
    }
    if (deadline->passed()) {
      if (*phase != Phase::Running) return fail(gave_up(place, title, *phase, {}));
      log_line("the program already runs on the data folder " + place.string() +
               "; without a session bus in common, this start cannot bring its window forward");
      return std::nullopt;
    }
    std::this_thread::sleep_for(kAskAgain);
  }
  return std::optional<Descriptor>(std::move(lock));
}

}  // namespace tindrell::platform
