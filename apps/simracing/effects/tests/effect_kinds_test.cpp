/*
 * Tests each effect kind's update rules through its oscillator state and output samples. ABS
 * switches a 44 Hz buzz on and off. Engine sets amplitude and frequency from rpm. Wheel slip
 * follows the larger finite reading of its own wheel and the car speed. Road feel measures the
 * deviation of suspension travel over a ten-update window. Non-finite telemetry is checked to
 * leave state as it was, or to count as no reading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effects/abs_effect.hpp"
#include "effects/engine_effect.hpp"
#include "effects/road_feel_effect.hpp"
#include "effects/wheel_slip_effect.hpp"
#include "logging/testing/log_capture.hpp"
#include "shared_names.hpp"

namespace effects {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Both helpers read the oscillator state right after update, before any sample moves it toward the
// target.
float target(const Effect& effect) { return effect.oscillator_state().target_amplitude; }
float frequency(const Effect& effect) { return effect.oscillator_state().frequency; }

// Seat 0.8 × 1.5 = 1.2 and backrest 0.5 × 1.5 = 0.75; ABS has no customizations to report.
TEST(EffectGains, SeatAndBackrestGainTimesRelativeGain) {
  const Abs abs({}, 0.8F, 0.5F, 1.5F, rate);
  EXPECT_FLOAT_EQ(abs.gains().seat, 1.2F);
  EXPECT_FLOAT_EQ(abs.gains().backrest, 0.75F);
  EXPECT_EQ(abs.relative_gain(), 1.5F);
  EXPECT_EQ(abs.customizations(), std::nullopt);
}

TEST(AbsEffect, FreshEffectStaysSilentUntilTheSineCrossesZeroThenBuzzesAt44Hz) {
  Abs abs({{SeatZone::SeatFrontLeft, 1.0F}}, 1.0F, 1.0F, 1.0F, rate);
  telemetry::CarState state;
  state.abs = true;
  abs.update(state, unused_deferred);
  EXPECT_EQ(abs.oscillator_state(), (OscillatorState{44.0F, 1.0F, 44.0F, 0.0F}));

  // Half a 44 Hz period is 545.45 frames: the sine stays positive for the first 545.
  for (int n = 1; n <= 545; ++n) ASSERT_EQ(abs.sample(), 0.0F) << "frame " << n;
  float peak = 0.0F;
  // About one further full period, 1091 frames, must reach full amplitude once the target has been
  // taken.
  for (int n = 0; n < 1091; ++n) peak = std::fmax(peak, std::fabs(abs.sample()));
  EXPECT_NEAR(peak, 1.0F, 1e-4F);

  // Releasing ABS sets the target to 0 but keeps the 44 Hz frequency.
  state.abs = false;
  abs.update(state, unused_deferred);
  EXPECT_EQ(target(abs), 0.0F);
  EXPECT_EQ(frequency(abs), 44.0F);
}

TEST(EngineEffect, TargetAndFrequencyFollowRpm) {
  struct Row {
    float idle, max;
    std::int32_t rpm;
    float target, frequency;
  };
  // Frequency is rpm / 60, so 1700 gives 28.33, 4850 gives 80.83 and 0 gives 0. The target is 1 at
  // or below idle (capped), 0.5 at max, and keeps falling past max.
  for (const Row& row : {
           Row{1700, 8000, 1700, 1.0F, 28.333334F},  // 1.16038 limited to 1
           Row{1700, 8000, 4850, 0.83019F, 80.833336F}, Row{1700, 8000, 8000, 0.5F, 133.33333F},
           Row{1700, 8000, 13000, -0.024111F, 216.66667F},  // no lower bound
           Row{1700, 8000, 0, 1.0F, 0.0F}, Row{3600, 20000, 20000, 0.5F, 333.33334F},
           Row{3000, 3000, 3000, 1.0F, 50.0F},  // 0/0 counts as full strength
       }) {
    SCOPED_TRACE(testing::Message() << row.idle << "/" << row.max << " at " << row.rpm);
    Engine engine({}, 1.0F, 1.0F, 1.0F, rate, row.idle, row.max);
    telemetry::CarState state;
    state.rpm = row.rpm;
    engine.update(state, unused_deferred);
    EXPECT_NEAR(target(engine), row.target, 1e-5F);
    EXPECT_FLOAT_EQ(frequency(engine), row.frequency);
  }
}

TEST(EngineEffect, StartsAtFullAmplitudeAndFallsSilentRightAfterReset) {
  Engine engine({}, 1.0F, 1.0F, 1.0F, rate, 1700, 8000);
  EXPECT_EQ(engine.oscillator_state(), (OscillatorState{0.0F, 1.0F, 0.0F, 1.0F}));
  telemetry::CarState state;
  state.rpm = 3000;
  engine.update(state, unused_deferred);
  // Stopping mid-wave makes the reset check meaningful, since silence at a zero crossing would
  // prove nothing.
  for (int n = 0; n < 333; ++n) engine.sample();  // stop mid-wave, well away from a zero

  // Reset sets the frequency to 0, and the output must be exactly 0 from the very next sample.
  engine.reset();
  EXPECT_EQ(frequency(engine), 0.0F);
  for (int n = 0; n < 100; ++n) ASSERT_EQ(engine.sample(), 0.0F) << "frame " << n;
}

TEST(EngineEffect, StoppedEngineOutputsNoConstantOffset) {
  Engine engine({}, 1.0F, 1.0F, 1.0F, rate, 1700, 8000);
  telemetry::CarState state;
  state.rpm = 3000;
  engine.update(state, unused_deferred);
  for (int n = 0; n < 333; ++n) engine.sample();
  state.rpm = 0;
  // At rpm 0 the frequency is 0. The output must then be 0, not the sine's value held at its last
  // phase.
  engine.update(state, unused_deferred);
  for (int n = 0; n < 100; ++n) ASSERT_EQ(engine.sample(), 0.0F) << "frame " << n;
}

// Only the rear-left wheel gets readings, so the RearLeft effects below see them.
telemetry::CarState slip_state(float slip, float slip_angle, float speed_kph) {
  telemetry::CarState state;
  state.wheels.rear_left = {slip, slip_angle, 0.0F};
  state.speed_kph = speed_kph;
  return state;
}

TEST(WheelSlipEffect, TargetFromTheLargerReadingAndFrequencyFromSpeed) {
  struct Row {
    float slip, slip_angle, speed;
    float target, frequency;
  };
  // With start 1 and max 6, the target is √(x − 1)/√5 and the frequency is 42 + min(speed,
  // 200)/10; for example 250 kph gives 62 Hz.
  for (const Row& row : {
           Row{0.5F, 2.0F, 100.0F, 0.44721F, 52.0F},  // √1 / √5
           Row{0.5F, 8.0F, 250.0F, 1.0F, 62.0F},      // limited to max_slip
           Row{-3.0F, 0.2F, -5.0F, 0.0F, 42.0F},      // larger first, then |x|
           Row{-3.0F, -4.0F, 0.0F, 0.63246F, 42.0F},  // larger is -3, then |x| = 3: √2 / √5
           Row{nan, 2.0F, 200.0F, 0.44721F, 62.0F},   // NaN gives way to the other reading
           Row{2.0F, nan, 0.0F, 0.44721F, 42.0F},
           Row{inf, 0.5F, 10.0F, 0.0F, 43.0F},  // an infinite slip is no reading
           Row{0.5F, -inf, 10.0F, 0.0F, 43.0F},
       }) {
    SCOPED_TRACE(testing::Message() << row.slip << ", " << row.slip_angle << ", " << row.speed);
    WheelSlip slip({}, 1.0F, 1.0F, 1.0F, rate, Wheel::RearLeft, 1.0F, 6.0F);
    slip.update(slip_state(row.slip, row.slip_angle, row.speed), unused_deferred);
    EXPECT_NEAR(target(slip), row.target, 1e-5F);
    EXPECT_FLOAT_EQ(frequency(slip), row.frequency);
  }
}

TEST(WheelSlipEffect, NonFiniteReadingsLeaveTargetAndFrequencyAsTheyWere) {
  // The first update sets target √1/√5 and 52 Hz. Each later non-finite triple must leave both
  // values unchanged.
  WheelSlip slip({}, 1.0F, 1.0F, 1.0F, rate, Wheel::RearLeft, 1.0F, 6.0F);
  slip.update(slip_state(2.0F, 0.0F, 100.0F), unused_deferred);
  for (const auto& [s, a, v] :
       {std::tuple{nan, nan, nan}, std::tuple{inf, -inf, inf}, std::tuple{nan, inf, -inf}}) {
    slip.update(slip_state(s, a, v), unused_deferred);
    EXPECT_NEAR(target(slip), 0.44721F, 1e-5F);
    EXPECT_EQ(frequency(slip), 52.0F);
  }
}

TEST(WheelSlipEffect, ReadsItsOwnWheelAndIsNamedAfterIt) {
  struct Row {
    Wheel wheel;
    std::string_view name;
    telemetry::WheelState telemetry::Wheels::*member;
  };
  for (const Row& row :
       {Row{Wheel::FrontLeft, "wheel_slip_front_left", &telemetry::Wheels::front_left},
        Row{Wheel::FrontRight, "wheel_slip_front_right", &telemetry::Wheels::front_right},
        Row{Wheel::RearLeft, "wheel_slip_rear_left", &telemetry::Wheels::rear_left},
        Row{Wheel::RearRight, "wheel_slip_rear_right", &telemetry::Wheels::rear_right}}) {
    WheelSlip slip({}, 1.0F, 1.0F, 1.0F, rate, row.wheel, 1.0F, 6.0F);
    EXPECT_EQ(slip.name(), row.name);
    telemetry::CarState state;
    // Every other wheel reads 9, which would give full strength. A target of 0 after zeroing its
    // own wheel therefore shows that only its own wheel is read.
    state.wheels.front_left = state.wheels.front_right = state.wheels.rear_left =
        state.wheels.rear_right = {9.0F, 9.0F, 0.0F};
    state.wheels.*row.member = {6.0F, 0.0F, 0.0F};
    slip.update(state, unused_deferred);
    EXPECT_EQ(target(slip), 1.0F) << row.name;
    state.wheels.*row.member = {0.0F, 0.0F, 0.0F};
    slip.update(state, unused_deferred);
    EXPECT_EQ(target(slip), 0.0F) << row.name;
  }
}

TEST(WheelSlipEffect, CustomizationsHoldBothParametersWithTwoDecimals) {
  // Both limits use two decimals, so 0.6 gives "0.60" and 10 gives "10.00".
  const WheelSlip slip({}, 1.0F, 1.0F, 1.0F, rate, Wheel::RearLeft, 0.6F, 10.0F);
  const Customizations expected{{"rear_left__start_slip", "0.60"},
                                {"rear_left__max_slip", "10.00"}};
  EXPECT_EQ(slip.customizations(), expected);

  const WheelSlip front({}, 1.0F, 1.0F, 1.0F, rate, Wheel::FrontRight, 1.1F, 5.0F);
  EXPECT_EQ(front.customizations(), (Customizations{{"front_right__start_slip", "1.10"},
                                                    {"front_right__max_slip", "5.00"}}));
}

TEST(WheelSlipEffect, UnusableParametersAreReplacedByDefaultsWithAWarning) {
  struct Row {
    float start, max;
  };
  // Equal limits, reversed limits, NaN and either infinity are each refused. Each one gives the
  // defaults and exactly one warning, and sampling at several readings must never produce NaN.
  for (const Row& row :
       {Row{6.0F, 6.0F}, Row{7.0F, 6.0F}, Row{nan, 6.0F}, Row{1.0F, inf}, Row{-inf, 6.0F}}) {
    SCOPED_TRACE(testing::Message() << row.start << " / " << row.max);
    const logging::testing::LogCapture log("app_lib::effects::wheel_slip");
    WheelSlip slip({}, 1.0F, 1.0F, 1.0F, rate, Wheel::FrontLeft, row.start, row.max);
    EXPECT_EQ(slip.start_slip(), default_start_slip);
    EXPECT_EQ(slip.max_slip(), default_max_slip);
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_EQ(log.lines()[0].level, spdlog::level::warn);

    for (const float reading : {0.0F, 3.0F, 6.0F, 50.0F}) {
      telemetry::CarState state;
      state.wheels.front_left.slip = reading;
      slip.update(state, unused_deferred);
      for (int n = 0; n < 2000; ++n) ASSERT_FALSE(std::isnan(slip.sample()));
    }
  }
  // Usable limits are kept and log nothing.
  const logging::testing::LogCapture log("app_lib::effects::wheel_slip");
  const WheelSlip fine({}, 1.0F, 1.0F, 1.0F, rate, Wheel::FrontLeft, 1.0F, 6.0F);
  EXPECT_EQ(fine.start_slip(), 1.0F);
  EXPECT_TRUE(log.lines().empty());
}

// Sets suspension travel only; the rear wheels default to 0, so the front road-feel effect sees
// them as still.
telemetry::CarState travel(float front_left, float front_right, float rear_left = 0.0F,
                           float rear_right = 0.0F) {
  telemetry::CarState state;
  state.wheels.front_left.suspension_travel = front_left;
  state.wheels.front_right.suspension_travel = front_right;
  state.wheels.rear_left.suspension_travel = rear_left;
  state.wheels.rear_right.suspension_travel = rear_right;
  return state;
}

// Ten updates alternating +d and -d on the left side: the window's deviation is d.
void feed_deviation(RoadFeelFrontRear& road, float d) {
  for (int n = 0; n < 10; ++n) road.update(travel(n % 2 == 0 ? d : -d, 0.0F), unused_deferred);
}

TEST(RoadFeelEffect, StrengthFromTheDeviationOverTheWindow) {
  struct Row {
    float deviation;
    float target, frequency;
  };
  // v is 100 × the deviation, and the rows give target = base^(2/3) and frequency = 42 − 7 × base.
  // For example, base 0.5 gives 0.62996 and 38.5 Hz, and base 1 gives 35 Hz; below v = 0.1 the
  // dead zone gives 0 and 42 Hz.
  for (const Row& row : {
           Row{0.0F, 0.0F, 42.0F}, Row{0.0005F, 0.0F, 42.0F},  // v = 0.05: dead zone
           Row{0.001F, 0.11696F, 41.72F},                      // v = 0.1 → base 0.04
           Row{0.0056F, 0.62996F, 38.5F},                      // base 0.5
           Row{0.0106F, 1.0F, 35.0F},                          // base 1
           Row{0.02F, 1.0F, 35.0F},                            // limited to 1
       }) {
    SCOPED_TRACE(row.deviation);
    RoadFeelFrontRear road({}, 1.0F, 1.0F, 1.0F, rate, false);
    feed_deviation(road, row.deviation);
    EXPECT_NEAR(target(road), row.target, 2e-4F);
    EXPECT_NEAR(frequency(road), row.frequency, 2e-4F);
  }
}

TEST(RoadFeelEffect, FirstUpdateSeesOneValueAmongNineZerosAndTheLargerSideWins) {
  // One value a among nine zeros deviates by 0.3 × a: a = 0.01 gives v = 0.3, base 0.24.
  RoadFeelFrontRear road({}, 1.0F, 1.0F, 1.0F, rate, false);
  // The left side deviates by 0.0006 and the right side by 0.003. The right side wins, with v =
  // 0.3.
  road.update(travel(0.002F, 0.01F), unused_deferred);
  EXPECT_NEAR(target(road), std::pow(0.24F, 0.6666667F), 1e-5F);
  EXPECT_NEAR(frequency(road), 42.0F - 7.0F * 0.24F, 1e-5F);
}

TEST(RoadFeelEffect, OldValuesLeaveTheWindowAfterTenUpdates) {
  RoadFeelFrontRear road({}, 1.0F, 1.0F, 1.0F, rate, false);
  // Until ten constant updates have pushed out the alternating values, the window still deviates
  // and the target stays above 0. After the tenth, every stored value is 0.05, which gives target
  // 0 at 42 Hz.
  feed_deviation(road, 0.02F);
  for (int n = 1; n <= 9; ++n) {
    road.update(travel(0.05F, 0.0F), unused_deferred);
    ASSERT_GT(target(road), 0.0F) << "constant update " << n;
  }
  road.update(travel(0.05F, 0.0F), unused_deferred);
  EXPECT_EQ(target(road), 0.0F);
  EXPECT_EQ(frequency(road), 42.0F);
}

TEST(RoadFeelEffect, ResetClearsTheWindowAndFadesOutKeepingTheFrequency) {
  RoadFeelFrontRear road({}, 1.0F, 1.0F, 1.0F, rate, false);
  feed_deviation(road, 0.02F);
  // Reset empties the window and sets target 0 but leaves the frequency at 35 Hz. The next update
  // again sees one value among nine zeros.
  road.reset();
  EXPECT_EQ(target(road), 0.0F);
  EXPECT_EQ(frequency(road), 35.0F);
  road.update(travel(0.01F, 0.0F), unused_deferred);
  EXPECT_NEAR(target(road), std::pow(0.24F, 0.6666667F), 1e-5F);
}

TEST(RoadFeelEffect, RearReadsTheRearWheels) {
  RoadFeelFrontRear front({}, 1.0F, 1.0F, 1.0F, rate, false);
  RoadFeelFrontRear rear({}, 1.0F, 1.0F, 1.0F, rate, true);
  EXPECT_EQ(front.name(), "road_feel_front_rear_front");
  EXPECT_EQ(rear.name(), "road_feel_front_rear_rear");
  // Travel on the rear-left wheel alone moves only the effect built for the rear.
  front.update(travel(0.0F, 0.0F, 0.01F, 0.0F), unused_deferred);
  rear.update(travel(0.0F, 0.0F, 0.01F, 0.0F), unused_deferred);
  EXPECT_EQ(target(front), 0.0F);
  EXPECT_GT(target(rear), 0.0F);
}

TEST(RoadFeelEffect, NonFiniteTravelIsNoReading) {
  RoadFeelFrontRear road({}, 1.0F, 1.0F, 1.0F, rate, false);
  for (int n = 0; n < 10; ++n) road.update(travel(0.05F, 0.05F), unused_deferred);
  // A non-finite side makes that update read as calm, target 0 at 42 Hz, and the value is not
  // added to the window.
  for (const auto& [left, right] : {std::pair{nan, 0.05F}, std::pair{0.05F, inf}}) {
    road.update(travel(left, right), unused_deferred);
    EXPECT_EQ(target(road), 0.0F);
    EXPECT_EQ(frequency(road), 42.0F);
  }
  // The window did not take the bad values: one more constant update still reads as calm.
  road.update(travel(0.05F, 0.05F), unused_deferred);
  EXPECT_EQ(target(road), 0.0F);
}

}  // namespace
}  // namespace effects
