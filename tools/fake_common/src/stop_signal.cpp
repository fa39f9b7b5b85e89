/*
 * A signal handler sets a single lock-free atomic flag that the loops poll; nothing here ever
 * clears it.
 */
#include "fake_common/stop_signal.hpp"

#include <atomic>
#include <csignal>

namespace fake_common {
namespace {

std::atomic<bool> stop_flag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void request_stop(int) { stop_flag = true; }

}  // namespace

void stop_on_signals() {
  std::signal(SIGINT, request_stop);
  std::signal(SIGTERM, request_stop);
}

bool stop_requested() { return stop_flag; }

}  // namespace fake_common
