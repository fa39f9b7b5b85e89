#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace concurrency {

// A mutex-guarded optional value. Each call locks only for its own duration, so a value taken
// out for a long operation leaves the slot empty (and unlocked) meanwhile.
template <typename T>
class Slot {
 public:
  Slot() = default;
  explicit Slot(T value) : value_(std::move(value)) {}
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

  std::optional<T> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(value_, std::nullopt);
  }

  // Stores `value`, handing back whatever the slot held before (the caller decides its fate).
  std::optional<T> put(T value) {
    std::lock_guard lock(mutex_);
    return std::exchange(value_, std::optional<T>(std::move(value)));
  }

  // Stores `value` only when the slot is empty; otherwise hands `value` back untouched.
  std::optional<T> put_if_empty(T value) {
    std::lock_guard lock(mutex_);
    if (value_) return std::optional<T>(std::move(value));
    value_ = std::move(value);
    return std::nullopt;
  }

  void clear() {
    std::optional<T> old;
    {
      std::lock_guard lock(mutex_);
      old.swap(value_);
    }
  }

  std::optional<T> get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  bool has_value() const {
    std::lock_guard lock(mutex_);
    return value_.has_value();
  }

  // Runs `fn(std::optional<T>&)` under the lock.
  template <typename Fn>
  decltype(auto) with(Fn&& fn) {
    std::lock_guard lock(mutex_);
    return std::forward<Fn>(fn)(value_);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<T> value_;
};

}  // namespace concurrency
