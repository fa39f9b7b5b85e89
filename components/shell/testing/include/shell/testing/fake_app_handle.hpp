#pragma once

#include <atomic>

#include "shell/app_handle.hpp"
#include "shell/testing/recording_event_sink.hpp"
#include "shell/testing/scripted_dialog_service.hpp"

namespace shell::testing {

// An app handle without a window: a real registry, recorded events, scripted dialogs, and
// counters in place of restart and exit.
class FakeAppHandle final : public AppHandle {
 public:
  StateRegistry& state() override { return registry; }
  EventSink& events() override { return sink; }
  DialogService& dialogs() override { return dialog_service; }
  void restart() override { ++restarts; }
  void exit() override { ++exits; }

  StateRegistry registry;
  RecordingEventSink sink;
  ScriptedDialogService dialog_service;
  std::atomic<int> restarts = 0;
  std::atomic<int> exits = 0;
};

}  // namespace shell::testing
