/*
 * Keeps turns on a fixed schedule counted from one start instant, so late wake-ups do not drift
 * the rate; when the step mode is on, it shares that start and may wake the loop early.
 */
#include "fake_common/paced_loop.hpp"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "fake_common/stop_signal.hpp"

namespace fake_common {

void run_paced(double rate, double seconds, std::uint32_t steps, const Publish& publish) {
  using Clock = StepMode::Clock;
  using Seconds = std::chrono::duration<double>;
  const auto start = Clock::now();
  const auto period = std::chrono::duration_cast<Clock::duration>(Seconds(1.0 / rate));
  auto next = start;
  std::optional<StepMode> step_mode;
  if (steps > 0) step_mode.emplace(steps, start, std::random_device{}());
  while (!stop_requested()) {
    Turn turn{.now = Clock::now()};
    turn.seconds = Seconds(turn.now - start).count();
    turn.due_seconds = Seconds(next - start).count();
    if (seconds > 0 && turn.seconds >= seconds) break;
    turn.steps = step_mode ? &*step_mode : nullptr;
    turn.stepped = step_mode && step_mode->advance(turn.now);
    const auto published = publish(turn);
    if (!published) break;
    if (turn.stepped) note_step(*published);
    // Moves the schedule on by one period only once it is reached, so a turn woken early by an
    // engine change keeps the same next; e.g. at rate 60 each regular turn moves next on by 16.67
    // ms.
    if (turn.now >= next) next += period;
    // Sleeps until whichever comes first, the next regular turn or the next engine change.
    std::this_thread::sleep_until(step_mode ? std::min(next, step_mode->next_change()) : next);
  }
}

}  // namespace fake_common
