#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

namespace fake_common {

// The fake games' step mode, for measuring how long a change takes to reach the seat: the car
// stands with its engine off, and `steps` times its engine jumps to kStepRpm, holds it for
// kStepHold and stops again. The pause before each start is drawn at random from kPauseMin to
// kPauseMax, so that the starts fall at random phases of the player's audio buffer cycle. A
// game publishes each start at once, outside its own rate, and notes its instant on standard
// output.
class StepMode {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::int32_t kStepRpm = 6000;
  static constexpr auto kStepHold = std::chrono::milliseconds(150);
  static constexpr auto kPauseMin = std::chrono::milliseconds(200);
  static constexpr auto kPauseMax = std::chrono::milliseconds(400);

  // The first pause begins at `start`.
  StepMode(std::uint32_t steps, Clock::time_point start, std::uint64_t seed);

  // The engine speed the game shows now: 0 or kStepRpm.
  std::int32_t rpm() const { return engine_on_ ? kStepRpm : 0; }
  // When the engine speed changes next; Clock::time_point::max() once every step is done.
  Clock::time_point next_change() const { return next_change_; }
  // Takes the change due by `now`, if any (one per call: a late caller takes the next one on
  // its next call); true when the engine has just started, a step the game should publish at
  // once and note.
  bool advance(Clock::time_point now);
  std::uint32_t steps_left() const { return steps_left_; }

 private:
  Clock::duration pause();

  std::uint32_t steps_left_;
  bool engine_on_ = false;
  Clock::time_point next_change_;
  std::mt19937_64 random_;
};

// The line a game notes a step with: "step NANOSECONDS", the instant on CLOCK_MONOTONIC (the
// clock std::chrono::steady_clock reads here), so that another process can compare it with its
// own clock readings.
std::string step_line(StepMode::Clock::time_point at);

// Prints step_line(at) and a line end on standard output and flushes it.
void note_step(StepMode::Clock::time_point at);

}  // namespace fake_common
