#pragma once

// Bounds how often a run of like events is logged, where outsiders decide how often they happen
// (datagrams from the network, for one): the first event is logged itself; while more come, one
// line per interval gives how many were held back. So a flood costs a line per interval, and a
// lone event is still seen at once.

#include <chrono>
#include <cstdint>
#include <optional>

namespace logging {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RateLimit(Clock::duration interval) : interval_(interval) {}

  // An event happened at `now`: true when it is to be logged itself, that is when no line of
  // this limit was logged in the last interval and none is owed; otherwise it is counted.
  bool admit(Clock::time_point now);

  // The count of events held back, once an interval has passed since the last line; the caller
  // logs it. Nothing before then, or when none were held back. Cheap enough to ask at every
  // event and every idle wake-up, so that the count of a flood that stopped is logged too.
  std::optional<std::uint64_t> take_held_back(Clock::time_point now);

 private:
  bool interval_passed(Clock::time_point now) const {
    return !last_line_ || now - *last_line_ >= interval_;
  }

  Clock::duration interval_;
  std::optional<Clock::time_point> last_line_;
  std::uint64_t held_back_ = 0;
};

}  // namespace logging
