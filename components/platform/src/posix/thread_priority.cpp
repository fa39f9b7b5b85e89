#include "platform/thread_priority.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// The sound server's own threads take the same nice level when they get no real-time priority.
constexpr int kNiceLevel = -11;

}  // namespace

std::expected<void, std::string> raise_current_thread_priority() {
  // The lowest real-time priority already comes before every ordinary thread of a busy machine,
  // and stays below the sound server's own real-time threads.
  sched_param real_time{};
  real_time.sched_priority = sched_get_priority_min(SCHED_FIFO);
  const int refused = pthread_setschedparam(pthread_self(), SCHED_FIFO, &real_time);
  if (refused == 0) return {};
  // A nice level applies to one thread when given the thread's own id.
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNiceLevel) == 0) return {};
  return std::unexpected(std::string("real-time scheduling refused (") + std::strerror(refused) +
                         "), nice " + std::to_string(kNiceLevel) + " refused (" +
                         std::strerror(errno) + ")");
}

}  // namespace platform
