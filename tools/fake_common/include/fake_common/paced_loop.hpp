#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "fake_common/step_mode.hpp"

namespace fake_common {

// One turn of a fake game's publishing loop.
struct Turn {
  StepMode::Clock::time_point now;
  double seconds = 0;      // since the loop began
  double due_seconds = 0;  // when this turn was due, since the loop began
  // The step mode (the engine speed to show), or none when the game plays its drive.
  const StepMode* steps = nullptr;
  bool stepped = false;  // the engine has just started: the game publishes at once
};

// What a game does at each turn: publishes what it shows then and answers the instant it did so,
// or none to end the loop.
using Publish = std::function<std::optional<StepMode::Clock::time_point>(const Turn&)>;

// Runs a fake game's publishing loop: a turn every 1/`rate` seconds and, with `steps` > 0 (the
// step mode), one at every change of the engine's speed. A stepped turn is noted (note_step) at
// the instant `publish` answers. Ends when stop_requested(), after `seconds` (0: never), or when
// `publish` answers none.
void run_paced(double rate, double seconds, std::uint32_t steps, const Publish& publish);

}  // namespace fake_common
