#pragma once

#include <expected>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "setup/setup_context.hpp"

namespace setup {

// The environment variable that rewrites the built-in presets when it is exactly "1".
inline constexpr const char* kPresetResetVariable = "BRANNOC_DEBUG_EFFECT_RESET";

// One set-up attempt. Holds the AppState slot for its whole run: makes the data folders and the
// default settings, finds the seat, migrates the legacy preset, writes the missing built-in
// presets (all of them on reset), configures the seat board, builds the telemetry provider and
// the effect manager, starts playback, fills the slots and registers the recorder state and the
// plain copies, then sets the set-up flag. With the flag already set it prints "App ready" and
// does nothing else. A failed attempt leaves its slots empty and its threads stopped; the error
// is its display text.
std::expected<void, std::string> run_setup(const SetupContext& context);

// Runs run_setup until it succeeds (500 ms between attempts), emits "app_state" once, then runs
// the seat-connection service until `stop` is requested.
void setup_task(const SetupContext& context, std::stop_token stop);

// The program's two background tasks, started by setup_hook; destroying this stops and joins
// both (each stops within one of its bounded waits, or after the set-up attempt under way).
class BackgroundTasks {
 public:
  BackgroundTasks(std::jthread setup, std::jthread car_state_emitter);
  BackgroundTasks(BackgroundTasks&&) noexcept = default;
  BackgroundTasks& operator=(BackgroundTasks&&) noexcept = default;
  ~BackgroundTasks();

 private:
  std::jthread setup_;
  std::jthread car_state_emitter_;
};

// The shell's set-up hook: starts the set-up task and the car-state emitter, each on a thread
// of its own.
BackgroundTasks setup_hook(std::shared_ptr<const SetupContext> context);

}  // namespace setup
