#include "effects/oscillator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace effects {
namespace {

TEST(SineOscillator, PhaseStepsByTwoPiOverPeriodAndWrapsAfterOnePeriod) {
  SineOscillator osc(100.0F, 1.0F, 48000);
  const float step = (100.0F * two_pi) / 48000.0F;

  EXPECT_FLOAT_EQ(osc.next_sample(), std::sin(step));
  EXPECT_EQ(osc.phase(), step);
  for (int n = 2; n < 480; ++n) {
    const float before = osc.phase();
    osc.next_sample();
    ASSERT_NEAR(osc.phase() - before, step, 1e-5F) << "sample " << n;
  }
  osc.next_sample();  // the 480th sample completes the period
  EXPECT_LT(osc.phase(), step / 2.0F);
  EXPECT_GE(osc.phase(), 0.0F);
}

TEST(SineOscillator, TargetIsTakenAtTheFirstSampleWhoseSineChangesSign) {
  SineOscillator osc(100.0F, 1.0F, 48000);
  for (int n = 0; n < 10; ++n) osc.next_sample();
  osc.set_target_amplitude(0.5F);

  // Samples 11..240 lie in the positive half wave: the amplitude stays 1.
  for (int n = 11; n <= 240; ++n) {
    const float out = osc.next_sample();
    ASSERT_GE(std::sin(osc.phase()), 0.0F) << "sample " << n;
    ASSERT_EQ(out, std::sin(osc.phase())) << "sample " << n;
    ASSERT_EQ(osc.target_amplitude(), 0.5F);
  }
  // Sample 241 is the first with a negative sine; from there on the output is 0.5 × sine.
  for (int n = 241; n < 1000; ++n) {
    const float out = osc.next_sample();
    ASSERT_EQ(out, 0.5F * std::sin(osc.phase())) << "sample " << n;
  }
  EXPECT_EQ(osc.target_amplitude(), std::nullopt);
  EXPECT_EQ(osc.amplitude(), 0.5F);
}

TEST(SineOscillator, SilentOutputKeepsTheSineSignSoAPendingTargetStillLandsOnACrossing) {
  SineOscillator osc(100.0F, 0.0F, 48000);
  osc.set_target_amplitude(1.0F);
  for (int n = 1; n <= 240; ++n) {
    const float out = osc.next_sample();
    ASSERT_EQ(out, 0.0F);
    ASSERT_FALSE(std::signbit(out)) << "sample " << n;
  }
  const float first_negative = osc.next_sample();
  EXPECT_LT(first_negative, 0.0F);
  EXPECT_EQ(first_negative, std::sin(osc.phase()));
}

TEST(SineOscillator, FrequencyChangeAppliesAtTheNextStep) {
  SineOscillator osc(100.0F, 1.0F, 48000);
  osc.next_sample();
  const float before = osc.phase();
  osc.set_frequency(200.0F);
  osc.next_sample();
  EXPECT_NEAR(osc.phase() - before, 2.0F * two_pi / 480.0F, 1e-6F);
}

TEST(SineOscillator, NanOutputGivesWayToAPendingTarget) {
  SineOscillator osc(100.0F, std::numeric_limits<float>::quiet_NaN(), 48000);
  EXPECT_TRUE(std::isnan(osc.next_sample()));
  osc.set_target_amplitude(0.25F);
  const float out = osc.next_sample();
  EXPECT_EQ(out, 0.25F * std::sin(osc.phase()));
}

TEST(SineOscillator, AtZeroHertzTheTargetIsTakenAtOnceAndTheOutputIsSilent) {
  // Running at full amplitude, then stopped with a pending 0: silent from the next sample on.
  SineOscillator stopped(100.0F, 1.0F, 48000);
  for (int n = 0; n < 100; ++n) stopped.next_sample();
  stopped.set_frequency(0.0F);
  stopped.set_target_amplitude(0.0F);
  EXPECT_EQ(stopped.next_sample(), 0.0F);
  EXPECT_EQ(stopped.amplitude(), 0.0F);
  EXPECT_EQ(stopped.target_amplitude(), std::nullopt);

  // Stopped at full amplitude (an engine at 0 rpm): no constant offset either.
  SineOscillator idle(100.0F, 1.0F, 48000);
  for (int n = 0; n < 100; ++n) idle.next_sample();
  idle.set_frequency(0.0F);
  for (int n = 0; n < 10; ++n) ASSERT_EQ(idle.next_sample(), 0.0F);

  // Restarting runs from phase 0 without a jump.
  idle.set_frequency(100.0F);
  EXPECT_FLOAT_EQ(idle.next_sample(), std::sin(two_pi / 480.0F));
}

TEST(SineOscillator, StateReportsPendingTargetOrCurrentAmplitude) {
  SineOscillator osc(44.0F, 0.0F, 48000);
  EXPECT_EQ(osc.state(), (OscillatorState{44.0F, 0.0F, 44.0F, 0.0F}));
  osc.set_target_amplitude(1.0F);
  EXPECT_EQ(osc.state(), (OscillatorState{44.0F, 1.0F, 44.0F, 0.0F}));
}

}  // namespace
}  // namespace effects
