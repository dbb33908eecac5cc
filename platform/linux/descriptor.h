#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/io_error.h"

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

}  // namespace tindrell::platform
