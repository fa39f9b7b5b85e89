/*
 * Turns Ctrl+C, Ctrl+Break and a console close into a stop request held in an atomic flag, which
 * stop_requested polls. install_stop_handlers must run first.
 */
#include "platform/stop_signals.hpp"

#include <windows.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> requested{false};

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      requested.store(true);
      return TRUE;
    default:
      // Returning FALSE passes every other event on to the next handler.
      return FALSE;
  }
}

}  // namespace

void install_stop_handlers() { SetConsoleCtrlHandler(on_console_event, TRUE); }

bool stop_requested() { return requested.load(); }

}  // namespace platform
