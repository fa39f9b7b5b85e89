#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <utility>

namespace concurrency {

// How long a wait in slices (below) waits at most before it looks at the stop request again.
inline constexpr std::chrono::milliseconds kStopCheckInterval{5};

namespace details {

// `condition_variable_any::wait_until(lock, stop, until, ready)` without a stop callback: waits in
// slices of at most `slice` and checks the stop request between them, so a request is seen within
// a slice rather than at once.
template <typename Lock, typename Clock, typename Duration, typename Predicate>
bool wait_in_slices(std::condition_variable_any& cv, Lock& lock, const std::stop_token& stop,
                    std::chrono::time_point<Clock, Duration> until, Predicate& ready,
                    std::chrono::milliseconds slice = kStopCheckInterval) {
  while (!stop.stop_requested()) {
    if (ready()) return true;
    const auto now = Clock::now();
    if (now >= until) return ready();
    const auto slice_end = now + slice;
    if (slice_end < until) {
      cv.wait_until(lock, slice_end);
    } else {
      cv.wait_until(lock, until);
    }
  }
  return ready();
}

}  // namespace details

// Every wait on a condition variable that a stop request must end goes through these three. Each
// does what the standard stop-token overload of the same name does: waits on `cv` (with `lock`
// held) until `ready()` holds, the time is up or `stop` is requested, and returns `ready()`.
// On Windows the stop request is looked at every kStopCheckInterval instead of waking the wait:
// mingw-w64's libstdc++ 12 can lose the wake-up that a stop callback's removal waits for (its
// atomic wait has no futex to use), which leaves the waiting thread hanging for good.
template <typename Lock, typename Clock, typename Duration, typename Predicate>
bool wait_until(std::condition_variable_any& cv, Lock& lock, std::stop_token stop,
                std::chrono::time_point<Clock, Duration> until, Predicate ready) {
#ifdef _WIN32
  return details::wait_in_slices(cv, lock, stop, until, ready);
#else
  return cv.wait_until(lock, std::move(stop), until, std::move(ready));
#endif
}

template <typename Lock, typename Rep, typename Period, typename Predicate>
bool wait_for(std::condition_variable_any& cv, Lock& lock, std::stop_token stop,
              std::chrono::duration<Rep, Period> duration, Predicate ready) {
  using Steady = std::chrono::steady_clock;
  return wait_until(cv, lock, std::move(stop),
                    Steady::now() + std::chrono::ceil<Steady::duration>(duration),
                    std::move(ready));
}

// Without a time limit. A thread that spends its life in this wait (one waiting for its next
// message) gives a longer `windows_slice`, so that on Windows it does not wake every 5 ms; its
// stop request is then seen within that slice.
template <typename Lock, typename Predicate>
bool wait(std::condition_variable_any& cv, Lock& lock, std::stop_token stop, Predicate ready,
          [[maybe_unused]] std::chrono::milliseconds windows_slice = kStopCheckInterval) {
#ifdef _WIN32
  return details::wait_in_slices(cv, lock, stop, std::chrono::steady_clock::time_point::max(),
                                 ready, windows_slice);
#else
  return cv.wait(lock, std::move(stop), std::move(ready));
#endif
}

// The one pause of a long-lived loop: waits until `until`, or less when `stop` is requested
// meanwhile (the request ends the wait at once, on Windows within kStopCheckInterval). True when
// the time came without a stop request; false when stopped, also when `stop` was requested before
// the call.
template <typename Clock, typename Duration>
bool wait_unless_stopped(std::stop_token stop, std::chrono::time_point<Clock, Duration> until) {
  std::mutex mutex;
  std::condition_variable_any never_notified;
  std::unique_lock lock(mutex);
  wait_until(never_notified, lock, stop, until, [] { return false; });
  return !stop.stop_requested();
}

// The same for `duration` from now.
template <typename Rep, typename Period>
bool wait_unless_stopped(std::stop_token stop, std::chrono::duration<Rep, Period> duration) {
  using Steady = std::chrono::steady_clock;
  return wait_unless_stopped(stop, Steady::now() + std::chrono::ceil<Steady::duration>(duration));
}

}  // namespace concurrency
