#pragma once

#include <memory>

namespace tindrell {

template <auto release>
struct Releaser {
  template <class T>
  void operator()(T* handle) const {
    release(handle);
  }
};

/// Owns an object of a C library: `Handle<sqlite3, sqlite3_close_v2>`.
template <class T, auto release>
using Handle = std::unique_ptr<T, Releaser<release>>;

}  // namespace tindrell
