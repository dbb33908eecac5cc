#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/io_error.h"
#include "qx-base/bytes.h"

namespace tindrell::platform {

/// Makes a system call, again while signals interrupt it, and turns -1 into its error.
template <class Call>
IoResult<std::invoke_result_t<Call>> system_call(Call call) {
  while (true) {
    const auto outcome = call();
    if (outcome >= 0) return outcome;
    if (errno != EINTR) return fail(IoError{{errno, std::generic_category()}});
  }
}

/// Owns a file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int number = -1) : number_(number) {}
  Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(number_, other.number_);
    return *this;
  }
  ~Descriptor() {
    if (number_ >= 0) close(number_);
  }

  int get() const { return number_; }

 private:
  int number_;
};

/// The descriptor is not passed on to other programs.
inline IoResult<Descriptor> open_file(const std::filesystem::path& path, int flags,
                                      mode_t mode = S_IRUSR | S_IWUSR) {
  return Descriptor(TRY(system_call([&] { return open(path.c_str(), flags | O_CLOEXEC, mode); })));
}

inline IoResult<void> write_all(const Descriptor& file, ByteView bytes) {
  while (!bytes.empty()) {
    const ssize_t count =
        TRY(system_call([&] { return write(file.get(), bytes.data(), bytes.size()); }));
    if (count == 0) {
      return fail(IoError{make_error_code(std::errc::io_error), "failed to write whole buffer"});
    }
    bytes = bytes.subspan(static_cast<size_t>(count));
  }
  return {};
}

}  // namespace tindrell::platform
