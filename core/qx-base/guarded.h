#pragma once

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace tindrell {

/// Access to a guarded value; the mutex is held for as long as this lives.
template <class T, class Lock>
class [[nodiscard]] Locked {
 public:
  Locked(T& value, Lock lock) : value_(&value), lock_(std::move(lock)) {}

  T* operator->() const { return value_; }
  T& operator*() const { return *value_; }

  /// For waiting on a condition variable.
  Lock& native() { return lock_; }

 private:
  T* value_;
  Lock lock_;
};

/// A value that can be reached only through its mutex.
template <class T, class Mutex = std::mutex>
class Guarded {
 public:
  using Guard = Locked<T, std::unique_lock<Mutex>>;

  Guarded() : value_() {}
  explicit Guarded(T value) : value_(std::move(value)) {}

  Guard lock() { return {value_, std::unique_lock(mutex_)}; }
  Locked<const T, std::unique_lock<Mutex>> lock() const {
    return {value_, std::unique_lock(mutex_)};
  }

  /// Needs a `std::shared_mutex`.
  Locked<const T, std::shared_lock<Mutex>> read() const {
    return {value_, std::shared_lock(mutex_)};
  }

 private:
  mutable Mutex mutex_;
  T value_;
};

}  // namespace tindrell
