#include "platform/thread_priority.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Low in the real-time range: ahead of every ordinary thread, behind the sound server's own
// real-time threads (PulseAudio's run at 5), which must still take what this one has written.
constexpr int kRealTimePriority = 4;
// The nice value asked for when no real-time class is granted, and the least one worth having.
constexpr int kRaisedNice = -11;
constexpr int kLeastRaisedNice = -1;

bool enter_real_time() {
  int policy = 0;
  sched_param parameter{};
  if (pthread_getschedparam(pthread_self(), &policy, &parameter) == 0 &&
      (policy == SCHED_FIFO || policy == SCHED_RR) &&
      parameter.sched_priority >= kRealTimePriority) {
    return true;
  }
  parameter.sched_priority = kRealTimePriority;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter) == 0;
}

// On Linux a nice value belongs to the thread whose id is given. A thread already at or below the
// asked value keeps its own; otherwise tries the asked value, then the lowest one RLIMIT_NICE
// allows (20 − limit).
bool raise_nice() {
  const auto thread = static_cast<id_t>(gettid());
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, thread);
  if (errno == 0 && current <= kRaisedNice) return true;
  if (setpriority(PRIO_PROCESS, thread, kRaisedNice) == 0) return true;
  rlimit limit{};
  if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
  const int allowed = 20 - static_cast<int>(limit.rlim_cur);
  if (allowed > kLeastRaisedNice || allowed < kRaisedNice || allowed >= current) return false;
  return setpriority(PRIO_PROCESS, thread, allowed) == 0;
}

}  // namespace

ThreadPriority raise_this_thread_for_audio() noexcept {
  if (enter_real_time()) return ThreadPriority::RealTime;
  if (raise_nice()) return ThreadPriority::Raised;
  return ThreadPriority::Unchanged;
}

}  // namespace platform
