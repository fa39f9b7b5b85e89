#pragma once

#include <chrono>
#include <stop_token>

namespace gaugelet::acc {

// Bounds a wait: it ends at a deadline, or earlier when a stop is requested.
class WaitBound {
 public:
  using Clock = std::chrono::steady_clock;

  explicit WaitBound(Clock::time_point deadline, std::stop_token stop = {})
      : deadline_(deadline), stop_(std::move(stop)) {}

  bool ended() const { return stop_.stop_requested() || Clock::now() >= deadline_; }
  bool stop_requested() const { return stop_.stop_requested(); }

  // Sleeps `duration`, cut short by the deadline or a stop; false when the bound has ended.
  bool sleep(Clock::duration duration) const;

 private:
  Clock::time_point deadline_;
  std::stop_token stop_;
};

}  // namespace gaugelet::acc
