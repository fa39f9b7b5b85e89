#include "gaugelet/acc_wait.hpp"

#include <condition_variable>
#include <mutex>

namespace gaugelet::acc {

bool WaitBound::sleep(Clock::duration duration) const {
  const auto until = std::min(Clock::now() + duration, deadline_);
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  woken.wait_until(lock, stop_, until, [] { return false; });
  return !ended();
}

}  // namespace gaugelet::acc
