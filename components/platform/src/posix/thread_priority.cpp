#include "platform/thread_priority.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {
namespace {

// Low in the real-time range: ahead of every ordinary thread, behind the sound server's own
// real-time threads and the kernel's.
constexpr int kRealTimePriority = 10;
// The nice value asked for when no real-time class is granted, and the least one worth having.
constexpr int kRaisedNice = -11;
constexpr int kLeastRaisedNice = -1;

bool enter_real_time() {
  sched_param parameter{};
  parameter.sched_priority = kRealTimePriority;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter) == 0;
}

// On Linux a nice value belongs to the thread whose id is given. Tries the asked value, then the
// least of the values RLIMIT_NICE allows (20 − limit).
bool raise_nice() {
  const auto thread = static_cast<id_t>(gettid());
  if (setpriority(PRIO_PROCESS, thread, kRaisedNice) == 0) return true;
  rlimit limit{};
  if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
  const int allowed = 20 - static_cast<int>(limit.rlim_cur);
  if (allowed > kLeastRaisedNice || allowed < kRaisedNice) return false;
  return setpriority(PRIO_PROCESS, thread, allowed) == 0;
}

}  // namespace

ThreadPriority raise_this_thread_for_audio() noexcept {
  if (enter_real_time()) return ThreadPriority::RealTime;
  if (raise_nice()) return ThreadPriority::Raised;
  return ThreadPriority::Unchanged;
}

}  // namespace platform
