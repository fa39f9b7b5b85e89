#pragma once

#include "shell/dialog_service.hpp"
#include "shell/event_sink.hpp"
#include "shell/state_registry.hpp"

namespace shell {

// The running program as commands, tasks and plugins see it: its shared values, events to the
// page, file dialogs, and the two ways a run ends. Every member may be used from any thread; the
// handle outlives every command and task.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual StateRegistry& state() = 0;
  virtual EventSink& events() = 0;
  virtual DialogService& dialogs() = 0;

  // Starts the program again with the same arguments, then ends this process. The real shell
  // never returns from it.
  virtual void restart() = 0;
  // Closes the window and ends the event loop; the exit run event follows on the main thread.
  virtual void exit() = 0;
};

}  // namespace shell
