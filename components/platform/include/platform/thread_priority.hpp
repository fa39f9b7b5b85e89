#pragma once

#include <expected>
#include <string>

namespace platform {

// Asks the system to run the calling thread ahead of ordinary work, as audio programs do for the
// threads that feed a sound device: real-time scheduling at the lowest real-time priority where
// that is granted (on Linux SCHED_FIFO, which needs CAP_SYS_NICE or an RLIMIT_RTPRIO), else the
// highest nice level granted; on Windows, time-critical priority. The error names what was refused;
// the thread then simply runs on at the priority it had, and the caller may go on without a word.
std::expected<void, std::string> raise_current_thread_priority();

}  // namespace platform
