#include "platform/thread_priority.hpp"

#include <windows.h>

namespace platform {

std::expected<void, std::string> raise_current_thread_priority() {
  if (SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL)) return {};
  return std::unexpected("time-critical thread priority refused (error " +
                         std::to_string(GetLastError()) + ")");
}

}  // namespace platform
