/*
 * Records SIGINT and SIGTERM in a lock-free atomic flag that stop_requested reports. The handler
 * only stores the flag, so these signals no longer end the process by themselves.
 */
#include "platform/stop_signals.hpp"

#include <signal.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void on_stop_signal(int) { requested.store(true); }

}  // namespace

void install_stop_handlers() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool stop_requested() { return requested.load(); }

}  // namespace platform
