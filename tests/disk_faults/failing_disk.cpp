// Stands in front of the C library's calls, for our own code and for SQLite alike.

#include "tests/disk_faults/failing_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace tindrell::test {
namespace {

// Counts down to the failing call: 0 means that the next one fails, below 0 that it has been met.
struct Plan {
  int calls_left;
  Outage outage;
};

// Empty outside with_failing_disk, and other threads never see it.
thread_local std::optional<Plan> plan;

// Each call uses up one count. With nth = 2, two calls pass and the third fails; later ones fail
// only for ForGood.
bool fails() {
  if (!plan) return false;
  const int left = plan->calls_left--;
  return left == 0 || (left < 0 && plan->outage == Outage::ForGood);
}

bool is_file(int descriptor) {
  struct stat status{};
  return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && descriptor > STDERR_FILENO;
}

// Goes straight to the kernel, as calling the library function of the same name would end up here
// again.
template <class... Arguments>
int pass_unless(bool failing, long call, Arguments... arguments) {
  if (!failing) return static_cast<int>(syscall(call, arguments...));
  errno = EIO;
  return -1;
}

}  // namespace

bool with_failing_disk(int nth, Outage outage, const std::function<void()>& work) {
  plan = Plan{nth, outage};
  work();
  const bool met = plan->calls_left < 0;
  plan.reset();
  return met;
}

extern "C" {

ssize_t write(int file, const void* bytes, size_t size) {
  // is_file comes before fails, so that writes to pipes, sockets or the standard streams don't use
  // up the count.
  return pass_unless(plan && is_file(file) && fails(), SYS_write, file, bytes, size);
}

ssize_t pwrite64(int file, const void* bytes, size_t size, off64_t offset) {
  return pass_unless(fails(), SYS_pwrite64, file, bytes, size, offset);
}

int fsync(int file) {
  return pass_unless(fails(), SYS_fsync, file);
}

int fdatasync(int file) {
  return pass_unless(fails(), SYS_fdatasync, file);
}

int rename(const char* from, const char* to) noexcept {
  return pass_unless(fails(), SYS_renameat, AT_FDCWD, from, AT_FDCWD, to);
}

}  // extern "C"

}  // namespace tindrell::test
