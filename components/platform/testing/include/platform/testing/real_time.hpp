#pragma once

#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

#include "platform/thread_priority.hpp"

namespace platform::testing {

// Whether the calling thread runs in a real-time class (on Windows: at time-critical priority).
inline bool this_thread_in_real_time_class() {
#ifdef _WIN32
  return GetThreadPriority(GetCurrentThread()) == THREAD_PRIORITY_TIME_CRITICAL;
#else
  const int policy = sched_getscheduler(0);
  return policy == SCHED_FIFO || policy == SCHED_RR;
#endif
}

// Whether this process is granted a real-time class for a thread that asks for audio priority.
// A thread started for the question asks, so that the caller keeps its own scheduling.
inline bool real_time_granted_here() {
  bool granted = false;
  std::thread([&] { granted = raise_this_thread_for_audio() == ThreadPriority::RealTime; }).join();
  return granted;
}

}  // namespace platform::testing
