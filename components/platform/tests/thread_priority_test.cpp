// A thread that asks for audio priority gets what the system grants and says truly what that was;
// the asking thread alone changes. On Linux the fallbacks follow the process's limits.
#include "platform/thread_priority.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

// The calling thread's scheduling, as the system reports it.
struct Scheduling {
  bool real_time = false;
  int ordinary_priority = 0;  // Linux: the nice value; Windows: the thread priority
  bool operator==(const Scheduling&) const = default;
};

Scheduling this_thread_scheduling() {
#ifdef _WIN32
  const int priority = GetThreadPriority(GetCurrentThread());
  return {priority == THREAD_PRIORITY_TIME_CRITICAL, priority};
#else
  int policy = 0;
  sched_param parameter{};
  pthread_getschedparam(pthread_self(), &policy, &parameter);
  return {policy == SCHED_FIFO || policy == SCHED_RR,
          getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()))};
#endif
}

bool ordinary_priority_raised(const Scheduling& before, const Scheduling& after) {
#ifdef _WIN32
  return after.ordinary_priority > before.ordinary_priority;
#else
  return after.ordinary_priority < before.ordinary_priority;
#endif
}

// Whether this process may take a real-time class without asking anyone.
bool may_take_real_time() {
#ifdef _WIN32
  return true;
#else
  return geteuid() == 0;
#endif
}

TEST(ThreadPriority, TheAskingThreadAloneGetsWhatIsReported) {
  const Scheduling caller_before = this_thread_scheduling();
  Scheduling before;
  Scheduling after;
  ThreadPriority granted = ThreadPriority::Unchanged;
  std::thread([&] {
    before = this_thread_scheduling();
    granted = raise_this_thread_for_audio();
    after = this_thread_scheduling();
  }).join();

  EXPECT_EQ(this_thread_scheduling(), caller_before);
  if (may_take_real_time()) {
    EXPECT_EQ(granted, ThreadPriority::RealTime);
  }
  switch (granted) {
    case ThreadPriority::RealTime:
      EXPECT_TRUE(after.real_time);
      break;
    case ThreadPriority::Raised:
      EXPECT_FALSE(after.real_time);
      EXPECT_TRUE(ordinary_priority_raised(before, after));
      break;
    case ThreadPriority::Unchanged:
      EXPECT_EQ(after, before);
      break;
  }
}

#ifndef _WIN32

// Gives up CAP_SYS_NICE, so that the resource limits decide, as for an ordinary user.
bool drop_nice_capability() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (auto& set : data) set.effective &= ~(1U << CAP_SYS_NICE);
  data[0].permitted &= ~(1U << CAP_SYS_NICE);
  return syscall(SYS_capset, &header, data) == 0;
}

TEST(ThreadPriority, FallsBackWithinTheLimitsAnOrdinaryUserHas) {
  struct Case {
    const char* name;
    rlim_t real_time_limit;  // RLIMIT_RTPRIO
    rlim_t nice_limit;       // RLIMIT_NICE: the lowest nice allowed is 20 − limit
    ThreadPriority expected;
    int expected_nice;
  };
  const Case cases[] = {
      {"a real-time limit lets it take a real-time class", 20, 0, ThreadPriority::RealTime, 0},
      {"without one, a generous nice limit raises it", 0, 40, ThreadPriority::Raised, -11},
      {"a narrow nice limit raises it as far as allowed", 0, 25, ThreadPriority::Raised, -5},
      {"no room at all leaves it as it was", 0, 0, ThreadPriority::Unchanged, 0},
  };
  int not_set_up = 0;
  for (const auto& c : cases) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Exit codes: 10 + the granted priority, 2 when the nice value is not the expected one,
      // 1 when the limits could not be set up (raising a hard limit needs CAP_SYS_RESOURCE).
      const rlimit real_time{c.real_time_limit, c.real_time_limit};
      const rlimit nice{c.nice_limit, c.nice_limit};
      if (setpriority(PRIO_PROCESS, 0, 0) != 0 || setrlimit(RLIMIT_RTPRIO, &real_time) != 0 ||
          setrlimit(RLIMIT_NICE, &nice) != 0 || !drop_nice_capability()) {
        _exit(1);
      }
      const ThreadPriority granted = raise_this_thread_for_audio();
      if (getpriority(PRIO_PROCESS, 0) != c.expected_nice) _exit(2);
      _exit(10 + static_cast<int>(granted));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    if (WEXITSTATUS(status) == 1) {
      ++not_set_up;
      std::printf("not checked here (the limits cannot be raised): %s\n", c.name);
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(status), 10 + static_cast<int>(c.expected)) << c.name;
  }
  EXPECT_LT(not_set_up, static_cast<int>(std::size(cases)));
}

#endif

}  // namespace
}  // namespace platform
