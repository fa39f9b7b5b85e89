/*
 * Sleeps for a span capped at the bound's deadline, waking early on stop, then returns !ended().
 */
#include "gaugelet/acc_wait.hpp"

#include <algorithm>

#include "concurrency/stop_wait.hpp"

namespace gaugelet::acc {

bool WaitBound::sleep(Clock::duration duration) const {
  concurrency::wait_unless_stopped(stop_, std::min(Clock::now() + duration, deadline_));
  return !ended();
}

}  // namespace gaugelet::acc
