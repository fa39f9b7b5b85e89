/*
 * Tests the gear shift effect. A detected gear change starts a pulse at once, while its log line
 * and timed release are recorded into DeferredWork and take effect only when flushed onto a
 * Scheduler. Most tests move a FakeScheduler by hand, so release times can be checked to the
 * millisecond; the last one uses a real TimerThread. The fixture's parameters give a 12 ms upshift
 * release, a 200 ms downshift release and a 50 Hz oscillator at 48 kHz.
 */
#include "effects/gear_shift_effect.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "effects/deferred_work.hpp"
#include "effects/scheduler.hpp"
#include "fake_scheduler.hpp"
#include "logging/testing/log_capture.hpp"

namespace effects {
namespace {

using std::chrono::milliseconds;

// Only the gear is set; every other field keeps its default.
telemetry::CarState in_gear(std::optional<std::int32_t> gear) {
  telemetry::CarState state;
  state.gear = gear;
  return state;
}

// Updates `effect` as the effects thread does: record, then emit what was recorded.
void update(GearShift& effect, std::optional<std::int32_t> gear, DeferredWork& deferred,
            Scheduler& clock) {
  // Without this reservation, the update's log line and release would be dropped, as a later test
  // shows.
  deferred.reserve(1);
  effect.update(in_gear(gear), deferred);
  deferred.flush(clock);
}

class GearShiftTest : public ::testing::Test {
 protected:
  // The amplitude the pulse asks for. The oscillator's actual amplitude only follows it at a zero
  // crossing.
  float target() const { return shift->oscillator_state().target_amplitude; }
  void shift_to(std::optional<std::int32_t> gear) { update(*shift, gear, deferred, clock); }

  test_support::FakeScheduler clock;
  DeferredWork deferred;
  std::unique_ptr<GearShift> shift =
      new_gear_shift({{SeatZone::BackrestBottomLeft, 0.8F}}, 0.8F, 0.5F, 2.0F, 48000,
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
           // The targets fall by a tenth per gear: 0.9 for first, 0.8 for second, 0.7 for third,
           // 0.4 for sixth and 1.1 for reverse. Upshifts release after 12 ms and downshifts after
           // 200 ms.
           Step{2, 0.8F, 12},                       // up from neutral
           Step{3, 0.7F, 12},                       // up
           Step{1, 0.9F, 200},                      // down
           Step{1, 0.0F, 0},                        // same gear: nothing
           Step{std::nullopt, 0.0F, 0},             // no gear reading: nothing
           Step{0, 0.0F, 0},                        // neutral only remembers itself
           Step{1, 0.9F, 12},                       // so first counts as an upshift
           Step{6, 0.4F, 12}, Step{-1, 1.1F, 200},  // reverse is below every gear
       }) {
    // 99 labels the step that has no gear reading.
    SCOPED_TRACE(step.gear ? *step.gear : 99);
    shift_to(step.gear);
    if (step.release_ms == 0) {
      EXPECT_EQ(clock.pending(), 0U);
      EXPECT_EQ(target(), 0.0F);
      continue;
    }
    EXPECT_FLOAT_EQ(target(), step.pulse);
    // The target holds until one millisecond before its release time and drops exactly at it,
    // leaving nothing scheduled.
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
  // Gear 2 from neutral is an upshift, so the 0.8 target holds through 119 ms and is released at
  // 120 ms.
  update(*plain, 2, deferred, clock);
  clock.advance(milliseconds(119));
  EXPECT_FLOAT_EQ(plain->oscillator_state().target_amplitude, 0.8F);
  clock.advance(milliseconds(1));
  EXPECT_EQ(plain->oscillator_state().target_amplitude, 0.0F);
}

TEST_F(GearShiftTest, OscillatorMovesFrom38HzToTheParameterFrequencyAtTheFirstShift) {
  EXPECT_EQ(shift->oscillator_state().frequency, 38.0F);
  // Neutral starts no pulse, so the frequency stays at its initial 38 Hz until the first real
  // shift.
  shift_to(0);
  EXPECT_EQ(shift->oscillator_state().frequency, 38.0F);
  shift_to(1);
  EXPECT_EQ(shift->oscillator_state().frequency, 50.0F);
  clock.advance(milliseconds(12));
  EXPECT_EQ(shift->oscillator_state().frequency, 50.0F);
}

TEST_F(GearShiftTest, AnEarlierReleaseCutsANewerPulseShort) {
  shift_to(3);  // releases at 12 ms
  clock.advance(milliseconds(5));
  // At 5 ms this downshift schedules a release at 205 ms. The upshift's release still falls due at
  // 12 ms and zeroes the newer pulse, leaving the later release pending.
  shift_to(2);  // downshift: releases at 205 ms
  EXPECT_FLOAT_EQ(target(), 0.8F);
  clock.advance(milliseconds(7));
  EXPECT_EQ(target(), 0.0F);
  EXPECT_EQ(clock.pending(), 1U);
}

TEST_F(GearShiftTest, PulseAmplitudeIsTakenAtAZeroCrossingAndReleasedTheSameWay) {
  shift_to(2);
  // 50 Hz at 48 kHz: silent for the first half wave of 480 frames, then the pulse.
  int frame = 1;
  // frame counts the samples taken. The loop stops at the first nonzero sample, capped at 1000,
  // and that sample comes out negative.
  float out = shift->sample();
  for (; out == 0.0F && frame < 1000; ++frame) out = shift->sample();
  EXPECT_NEAR(frame, 480, 1);
  EXPECT_LT(out, 0.0F);
  // The actual amplitude, unlike the target, reaches 0.8 only once the pulse has really started.
  EXPECT_FLOAT_EQ(shift->oscillator_state().amplitude, 0.8F);
  clock.advance(milliseconds(12));
  // One full 50 Hz cycle of 960 frames after the release passes a zero crossing, where the
  // amplitude drops to 0.
  for (int n = 0; n < 960; ++n) shift->sample();
  EXPECT_EQ(shift->oscillator_state().amplitude, 0.0F);
  EXPECT_EQ(shift->sample(), 0.0F);
}

TEST_F(GearShiftTest, LogsEveryDetectedShift) {
  const logging::testing::LogCapture log("app_lib::effects::gear_shift");
  shift_to(3);
  // The same gear again is no shift and logs nothing.
  shift_to(3);
  shift_to(-1);
  EXPECT_EQ(log.lines(), (std::vector<logging::testing::LogLine>{
                             {spdlog::level::info, "Gear shift detected: 3"},
                             {spdlog::level::info, "Gear shift detected: -1"}}));
}

TEST_F(GearShiftTest, ResetDropsThePulse) {
  shift_to(1);
  shift->reset();
  EXPECT_EQ(target(), 0.0F);
}

TEST_F(GearShiftTest, PendingReleaseOutlivesTheEffect) {
  shift_to(4);
  // The effect is destroyed while its release is still scheduled; advancing the clock past it must
  // still run the task and drop it.
  shift.reset();
  clock.advance(milliseconds(500));  // runs the release on the orphaned oscillator
  EXPECT_EQ(clock.pending(), 0U);
}

TEST_F(GearShiftTest, AnUpdateOnlyRecordsItsLogLineAndReleaseUntilTheyAreFlushed) {
  const logging::testing::LogCapture log("app_lib::effects::gear_shift");
  deferred.reserve(1);
  shift->update(in_gear(2), deferred);
  EXPECT_FLOAT_EQ(target(), 0.8F);  // the pulse itself starts at once
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(clock.pending(), 0U);
  deferred.flush(clock);
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"Gear shift detected: 2"}));
  EXPECT_EQ(clock.pending(), 1U);
}

TEST_F(GearShiftTest, WhatDoesNotFitTheReservedRoomIsDroppedAndReported) {
  const logging::testing::LogCapture log("app_lib::effects::effect_manager");
  // With nothing reserved, both items the update records, its log line and its release, are
  // dropped and reported together as a count in one effect manager line.
  shift->update(in_gear(2), deferred);  // nothing reserved
  deferred.flush(clock);
  EXPECT_EQ(clock.pending(), 0U);
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "2 log lines or delayed actions of an update did not fit and were "
                             "dropped"}));
}

TEST(GearShiftOnTimerThread, RealTimerEndsThePulseWhileTheAudioSideSamples) {
  TimerThread timer;
  DeferredWork deferred;
  auto shift = new_gear_shift({}, 1.0F, 1.0F, 1.0F, 48000, GearShiftParams{5, 5, 50.0F});
  // The real timer runs on its own thread while this loop keeps sampling, so the release lands
  // during audio-side reads. The 10 s bound keeps a failure from hanging the test.
  update(*shift, 1, deferred, timer);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (shift->oscillator_state().target_amplitude != 0.0F &&
         std::chrono::steady_clock::now() < give_up) {
    shift->sample();
  }
  EXPECT_EQ(shift->oscillator_state().target_amplitude, 0.0F);
}

}  // namespace
}  // namespace effects
