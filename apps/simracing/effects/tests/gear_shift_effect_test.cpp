#include "effects/gear_shift_effect.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "effects/scheduler.hpp"
#include "fake_scheduler.hpp"
#include "logging/testing/log_capture.hpp"

namespace effects {
namespace {

using std::chrono::milliseconds;

telemetry::CarState in_gear(std::optional<std::int32_t> gear) {
  telemetry::CarState state;
  state.gear = gear;
  return state;
}

class GearShiftTest : public ::testing::Test {
 protected:
  float target() const { return shift->oscillator_state().target_amplitude; }

  test_support::FakeScheduler clock;
  ScopedScheduler installed{clock};
  std::unique_ptr<GearShift> shift =
      new_gear_shift({{SeatZone::BackrestBottomLeft, 0.8F}}, 2.0F, 0.8F, 0.5F, 48000,
                     GearShiftParams{12, 200, 50.0F});
};

TEST_F(GearShiftTest, PulseStrengthPerGearAndReleaseAfterUpshiftOrDownshiftTime) {
  struct Step {
    std::optional<std::int32_t> gear;
    float pulse;              // target right after the update
    std::int64_t release_ms;  // 0: no pulse, nothing scheduled
  };
  // From neutral; each step first lets the previous pulse run out.
  for (const Step& step : {
           Step{2, 0.8F, 12},                       // up from neutral
           Step{3, 0.7F, 12},                       // up
           Step{1, 0.9F, 200},                      // down
           Step{1, 0.0F, 0},                        // same gear: nothing
           Step{std::nullopt, 0.0F, 0},             // no gear reading: nothing
           Step{0, 0.0F, 0},                        // neutral only remembers itself
           Step{1, 0.9F, 12},                       // so first counts as an upshift
           Step{6, 0.4F, 12}, Step{-1, 1.1F, 200},  // reverse is below every gear
       }) {
    SCOPED_TRACE(step.gear ? *step.gear : 99);
    shift->update(in_gear(step.gear));
    if (step.release_ms == 0) {
      EXPECT_EQ(clock.pending(), 0U);
      EXPECT_EQ(target(), 0.0F);
      continue;
    }
    EXPECT_FLOAT_EQ(target(), step.pulse);
    clock.advance(milliseconds(step.release_ms - 1));
    EXPECT_FLOAT_EQ(target(), step.pulse);
    clock.advance(milliseconds(1));
    EXPECT_EQ(target(), 0.0F);
    EXPECT_EQ(clock.pending(), 0U);
  }
}

TEST_F(GearShiftTest, DefaultParametersAre120And200MsAt38Hz) {
  auto plain = new_gear_shift({}, 1.0F, 1.0F, 1.0F, 48000, std::nullopt);
  EXPECT_EQ(plain->params(), (GearShiftParams{120, 200, 38.0F}));
  plain->update(in_gear(2));
  clock.advance(milliseconds(119));
  EXPECT_FLOAT_EQ(plain->oscillator_state().target_amplitude, 0.8F);
  clock.advance(milliseconds(1));
  EXPECT_EQ(plain->oscillator_state().target_amplitude, 0.0F);
}

TEST_F(GearShiftTest, OscillatorMovesFrom38HzToTheParameterFrequencyAtTheFirstShift) {
  EXPECT_EQ(shift->oscillator_state().frequency, 38.0F);
  shift->update(in_gear(0));
  EXPECT_EQ(shift->oscillator_state().frequency, 38.0F);
  shift->update(in_gear(1));
  EXPECT_EQ(shift->oscillator_state().frequency, 50.0F);
  clock.advance(milliseconds(12));
  EXPECT_EQ(shift->oscillator_state().frequency, 50.0F);
}

TEST_F(GearShiftTest, AnEarlierReleaseCutsANewerPulseShort) {
  shift->update(in_gear(3));  // releases at 12 ms
  clock.advance(milliseconds(5));
  shift->update(in_gear(2));  // downshift: releases at 205 ms
  EXPECT_FLOAT_EQ(target(), 0.8F);
  clock.advance(milliseconds(7));
  EXPECT_EQ(target(), 0.0F);
  EXPECT_EQ(clock.pending(), 1U);
}

TEST_F(GearShiftTest, PulseAmplitudeIsTakenAtAZeroCrossingAndReleasedTheSameWay) {
  shift->update(in_gear(2));
  // 50 Hz at 48 kHz: silent for the first half wave of 480 frames, then the pulse.
  int frame = 1;
  float out = shift->sample();
  for (; out == 0.0F && frame < 1000; ++frame) out = shift->sample();
  EXPECT_NEAR(frame, 480, 1);
  EXPECT_LT(out, 0.0F);
  EXPECT_FLOAT_EQ(shift->oscillator_state().amplitude, 0.8F);
  clock.advance(milliseconds(12));
  for (int n = 0; n < 960; ++n) shift->sample();
  EXPECT_EQ(shift->oscillator_state().amplitude, 0.0F);
  EXPECT_EQ(shift->sample(), 0.0F);
}

TEST_F(GearShiftTest, LogsEveryDetectedShift) {
  const logging::testing::LogCapture log("app_lib::effects::gear_shift");
  shift->update(in_gear(3));
  shift->update(in_gear(3));
  shift->update(in_gear(-1));
  EXPECT_EQ(log.lines(), (std::vector<logging::testing::LogLine>{
                             {spdlog::level::info, "Gear shift detected: 3"},
                             {spdlog::level::info, "Gear shift detected: -1"}}));
}

TEST_F(GearShiftTest, ResetDropsThePulse) {
  shift->update(in_gear(1));
  shift->reset();
  EXPECT_EQ(target(), 0.0F);
}

TEST_F(GearShiftTest, PendingReleaseOutlivesTheEffect) {
  shift->update(in_gear(4));
  shift.reset();
  clock.advance(milliseconds(500));  // runs the release on the orphaned oscillator
  EXPECT_EQ(clock.pending(), 0U);
}

TEST(GearShiftWithoutScheduler, ShiftIsRefusedAndNothingChanges) {
  auto shift = new_gear_shift({}, 1.0F, 1.0F, 1.0F, 48000, std::nullopt);
  shift->update(telemetry::CarState{});  // no gear: needs no scheduler
  telemetry::CarState second;
  second.gear = 2;
  EXPECT_THROW(shift->update(second), std::logic_error);
  EXPECT_EQ(shift->oscillator_state(), (OscillatorState{38.0F, 0.0F, 38.0F, 0.0F}));

  test_support::FakeScheduler clock;
  const ScopedScheduler installed(clock);
  shift->update(second);  // still seen as a change
  EXPECT_EQ(clock.pending(), 1U);
}

TEST(GearShiftOnTimerThread, RealTimerEndsThePulseWhileTheAudioSideSamples) {
  TimerThread timer;
  const ScopedScheduler installed(timer);
  auto shift = new_gear_shift({}, 1.0F, 1.0F, 1.0F, 48000, GearShiftParams{5, 5, 50.0F});
  shift->update(in_gear(1));
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (shift->oscillator_state().target_amplitude != 0.0F &&
         std::chrono::steady_clock::now() < give_up) {
    shift->sample();
  }
  EXPECT_EQ(shift->oscillator_state().target_amplitude, 0.0F);
}

}  // namespace
}  // namespace effects
