/*
 * Gives each ThreadPriority value a fixed text for logs and debugging.
 */
#include "platform/thread_priority.hpp"

namespace platform {

std::string_view debug_name(ThreadPriority priority) {
  switch (priority) {
    case ThreadPriority::RealTime:
      return "RealTime";
    case ThreadPriority::Raised:
      return "Raised";
    case ThreadPriority::Unchanged:
      return "Unchanged";
  }
  // Any value outside the listed cases also reads as "Unchanged".
  return "Unchanged";
}

}  // namespace platform
