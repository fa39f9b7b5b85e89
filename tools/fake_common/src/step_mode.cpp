/*
 * Alternates random pauses and fixed holds, flipping the engine at each advance past next_change;
 * each change time is added to the previous one, not to the caller's instant, so late calls keep
 * the schedule.
 */
#include "fake_common/step_mode.hpp"

#include <cstdio>

namespace fake_common {

StepMode::StepMode(std::uint32_t steps, Clock::time_point start, std::uint64_t seed)
    : steps_left_(steps), random_(seed) {
  next_change_ = steps_left_ > 0 ? start + pause() : Clock::time_point::max();
}

bool StepMode::advance(Clock::time_point now) {
  if (now < next_change_) return false;
  if (engine_on_) {
    engine_on_ = false;
    // After the last hold, max() ends the schedule, and no later call changes anything.
    next_change_ = steps_left_ > 0 ? next_change_ + pause() : Clock::time_point::max();
    return false;
  }
  engine_on_ = true;
  --steps_left_;
  next_change_ += kStepHold;
  return true;
}

StepMode::Clock::duration StepMode::pause() {
  // Draws a whole number of clock ticks between the two bounds, both included.
  std::uniform_int_distribution<Clock::rep> draw(
      std::chrono::duration_cast<Clock::duration>(kPauseMin).count(),
      std::chrono::duration_cast<Clock::duration>(kPauseMax).count());
  return Clock::duration(draw(random_));
}

std::string step_line(StepMode::Clock::time_point at) {
  const auto nanoseconds =
      std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
  return "step " + std::to_string(nanoseconds);
}

void note_step(StepMode::Clock::time_point at) {
  std::printf("%s\n", step_line(at).c_str());
  std::fflush(stdout);
}

}  // namespace fake_common
