/*
 * Decides per event whether to log it or count it, and hands out the count once an interval has
 * passed; both share last_line_ and held_back_.
 */
#include "logging/rate_limit.hpp"

namespace logging {

bool RateLimit::admit(Clock::time_point now) {
  if (held_back_ == 0 && interval_passed(now)) {
    last_line_ = now;
    return true;
  }
  ++held_back_;
  return false;
}

std::optional<std::uint64_t> RateLimit::take_held_back(Clock::time_point now) {
  if (held_back_ == 0 || !interval_passed(now)) return std::nullopt;
  last_line_ = now;
  const std::uint64_t count = held_back_;
  held_back_ = 0;
  return count;
}

}  // namespace logging
