#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "telemetry/source.hpp"

namespace telemetry {

// Sleeps for `duration` unless `stop` is requested first. True when the whole time passed.
inline bool sleep_unless_stopped(std::stop_token stop, Clock::duration duration) {
  std::mutex mutex;
  std::condition_variable_any never_notified;
  std::unique_lock lock(mutex);
  never_notified.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace telemetry
