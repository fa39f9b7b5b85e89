#pragma once

#include <string_view>

namespace platform {

// What the system granted a thread that asked to run ahead of ordinary work.
enum class ThreadPriority {
  RealTime,   // a real-time class: ordinary threads, however many, never delay it
  Raised,     // a higher priority within the ordinary class
  Unchanged,  // nothing was granted; the thread runs as before
};

std::string_view debug_name(ThreadPriority priority);

// Asks for the calling thread to be scheduled as audio threads are, for a thread whose late
// wake-up makes the seat's stream run dry on a loaded machine. Tries, in order: a real-time class
// (Linux: SCHED_FIFO at a low real-time priority, granted to a privileged process or within
// RLIMIT_RTPRIO; Windows: time-critical priority), then a raised ordinary priority (Linux: a lower
// nice value, within RLIMIT_NICE), and otherwise leaves the thread as it is. Never lowers a
// thread's priority: one already in a real-time class, or raised further, keeps its own. Never
// fails and prints nothing: the caller decides whether the answer is worth a log line. Only the
// calling thread changes; threads it starts later inherit its priority.
ThreadPriority raise_this_thread_for_audio() noexcept;

}  // namespace platform
