#include "platform/thread_priority.hpp"

#include <windows.h>

namespace platform {

// Time-critical is the highest priority a thread of a process in the normal priority class may
// take; it runs ahead of every ordinary thread. Below that, "highest" is still ahead of the
// game's own threads at normal priority.
ThreadPriority raise_this_thread_for_audio() noexcept {
  const HANDLE thread = GetCurrentThread();
  if (GetThreadPriority(thread) >= THREAD_PRIORITY_TIME_CRITICAL) return ThreadPriority::RealTime;
  if (SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL)) return ThreadPriority::RealTime;
  if (SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST)) return ThreadPriority::Raised;
  return ThreadPriority::Unchanged;
}

}  // namespace platform
