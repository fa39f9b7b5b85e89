// The step schedule: every start is published, followed by its hold and a random pause; starts
// land at varied phases; a late caller still sees every start; the noted line carries the clock's
// own reading.
#include "fake_common/step_mode.hpp"

#include <gtest/gtest.h>
#include <time.h>

#include <set>
#include <string>
#include <vector>

namespace {

using fake_common::StepMode;
using Clock = StepMode::Clock;
using std::chrono::milliseconds;

struct Change {
  Clock::time_point at;
  std::int32_t rpm;
  bool started;
};

// Follows the schedule as a game loop that wakes exactly at each change would.
std::vector<Change> follow(StepMode& mode) {
  std::vector<Change> changes;
  while (mode.next_change() != Clock::time_point::max()) {
    const auto at = mode.next_change();
    const bool started = mode.advance(at);
    changes.push_back({at, mode.rpm(), started});
  }
  return changes;
}

TEST(StepMode, EveryStepStartsTheEngineHoldsItAndPausesAtRandomBeforeTheNext) {
  const auto start = Clock::time_point{} + std::chrono::hours(1);
  StepMode mode(50, start, 7);
  EXPECT_EQ(mode.rpm(), 0);
  const auto changes = follow(mode);
  ASSERT_EQ(changes.size(), 100u);
  EXPECT_EQ(mode.steps_left(), 0u);
  EXPECT_EQ(mode.rpm(), 0);
  auto previous_stop = start;
  std::set<Clock::rep> phases;
  for (std::size_t i = 0; i < changes.size(); i += 2) {
    const Change& on = changes[i];
    const Change& off = changes[i + 1];
    EXPECT_TRUE(on.started);
    EXPECT_EQ(on.rpm, StepMode::kStepRpm);
    EXPECT_FALSE(off.started);
    EXPECT_EQ(off.rpm, 0);
    EXPECT_EQ(off.at - on.at, StepMode::kStepHold);
    EXPECT_GE(on.at - previous_stop, StepMode::kPauseMin);
    EXPECT_LE(on.at - previous_stop, StepMode::kPauseMax);
    // The phase within a 512-frame buffer at 48 kHz (10.67 ms), in tenths of a millisecond.
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(on.at - start);
    phases.insert(since.count() * 3 % 32000 / 300);
    previous_stop = off.at;
  }
  // 50 starts spread over the buffer cycle, not bunched at one phase.
  EXPECT_GE(phases.size(), 20u);
}

TEST(StepMode, NothingChangesBeforeItIsDueAndALateCallerTakesOneChangeAtATime) {
  const auto start = Clock::now();
  StepMode mode(2, start, 1);
  EXPECT_FALSE(mode.advance(start));
  EXPECT_FALSE(mode.advance(mode.next_change() - milliseconds(1)));
  EXPECT_EQ(mode.rpm(), 0);
  // Called long after both steps were due: each start is still seen once, in order.
  const auto late = start + std::chrono::seconds(10);
  std::vector<bool> started;
  for (int i = 0; i < 6; ++i) started.push_back(mode.advance(late));
  EXPECT_EQ(started, (std::vector<bool>{true, false, true, false, false, false}));
  EXPECT_EQ(mode.next_change(), Clock::time_point::max());
}

TEST(StepMode, NoStepsMeansNoChange) {
  StepMode mode(0, Clock::now(), 1);
  EXPECT_EQ(mode.next_change(), Clock::time_point::max());
  EXPECT_FALSE(mode.advance(Clock::now() + std::chrono::hours(1)));
  EXPECT_EQ(mode.rpm(), 0);
}

TEST(StepMode, TheNotedLineCarriesTheMonotonicClockInNanoseconds) {
  timespec now{};
  ASSERT_EQ(clock_gettime(CLOCK_MONOTONIC, &now), 0);
  const auto at = Clock::now();
  const std::string line = fake_common::step_line(at);
  ASSERT_EQ(line.rfind("step ", 0), 0u);
  const long long noted = std::stoll(line.substr(5));
  const long long monotonic = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
  EXPECT_GE(noted, monotonic);
  EXPECT_LT(noted - monotonic, 1'000'000'000LL);
}

}  // namespace
