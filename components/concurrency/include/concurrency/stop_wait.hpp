#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace concurrency {

// The one pause of a long-lived loop: waits until `until`, or less when `stop` is requested
// meanwhile (the request wakes the wait at once). True when the time came without a stop request;
// false when stopped, also when `stop` was requested before the call.
template <typename Clock, typename Duration>
bool wait_unless_stopped(std::stop_token stop, std::chrono::time_point<Clock, Duration> until) {
  std::mutex mutex;
  std::condition_variable_any never_notified;
  std::unique_lock lock(mutex);
  never_notified.wait_until(lock, stop, until, [] { return false; });
  return !stop.stop_requested();
}

// The same for `duration` from now.
template <typename Rep, typename Period>
bool wait_unless_stopped(std::stop_token stop, std::chrono::duration<Rep, Period> duration) {
  using Steady = std::chrono::steady_clock;
  return wait_unless_stopped(stop, Steady::now() + std::chrono::ceil<Steady::duration>(duration));
}

}  // namespace concurrency
