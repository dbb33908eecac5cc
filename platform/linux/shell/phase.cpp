#include "platform/linux/shell/phase.h"

namespace tindrell::platform {
namespace {

/// Past the end of the empty file, and apart from byte 0, where some network file systems keep a
/// whole-file lock in place of `flock`'s.
off_t byte_of(Phase phase) {
  return phase == Phase::Quitting ? 2 : 1;
}

struct flock range(Phase phase, short type) {
  return {.l_type = type, .l_whence = SEEK_SET, .l_start = byte_of(phase), .l_len = 1};
}

/// Whether another opening of the file holds the byte of `phase`. Only a lock within the phases'
/// bytes counts, so that a whole-file lock says nothing; the system merges a holder's locks on both
/// into one, as when a program quits before it has finished starting.
bool held(const Descriptor& lock, Phase phase) {
  struct flock probe = range(phase, F_WRLCK);
  if (!system_call([&] { return fcntl(lock.get(), F_OFD_GETLK, &probe); })) return false;
  return probe.l_type != F_UNLCK && probe.l_len > 0 && probe.l_start >= byte_of(Phase::Starting) &&
         probe.l_start + probe.l_len <= byte_of(Phase::Quitting) + 1;
}

}  // namespace

void announce(const Descriptor& lock, Phase phase) {
  // Shared locks, which a descriptor opened only for reading may take.
  struct flock change =
      phase == Phase::Running ? range(Phase::Starting, F_UNLCK) : range(phase, F_RDLCK);
  // Unsaid, the phase only costs a later start its patience: it takes this program for one that
  // does not answer.
  std::ignore = system_call([&] { return fcntl(lock.get(), F_OFD_SETLK, &change); });
}

Phase announced(const Descriptor& lock) {
  if (held(lock, Phase::Quitting)) return Phase::Quitting;
  return held(lock, Phase::Starting) ? Phase::Starting : Phase::Running;
}

}  // namespace tindrell::platform
