/*
 * Checks the ACC and AC Evo converters. They build a CarState from a snapshot of static, physics
 * and graphics data plus the previous state. The lap comes from the graphics data, and gear is
 * shifted down by one. ABS counts as on only for values above zero, and yaw_delta depends on the
 * previous heading. Steering is scaled by a per-car lock found by car index. AC Evo matches ACC
 * except that it leaves driver input at zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quiet_nan.hpp"
#include "telemetry/sources/acc_convert.hpp"

namespace telemetry {
namespace {

using gaugelet::acc::GraphicsSnapshot;
using gaugelet::acc::PhysicsSnapshot;
using gaugelet::acc::SimSnapshot;
using gaugelet::acc::StaticSnapshot;

// Wraps the physics and graphics values, plus a fixed static value, in the shared pointers the
// converters read.
SimSnapshot snapshot_of(const PhysicsSnapshot& physics, const GraphicsSnapshot& graphics = {}) {
  return SimSnapshot{std::make_shared<const StaticSnapshot>(StaticSnapshot{"1.9"}),
                     std::make_shared<const PhysicsSnapshot>(physics),
                     std::make_shared<const GraphicsSnapshot>(graphics)};
}

PhysicsSnapshot sample_physics() {
  PhysicsSnapshot p;
  p.packet_id = 12;
  p.gas = 0.8f;
  p.brake = 0.1f;
  p.gear = 4;
  p.rpm = 7250;
  p.steer_angle = -0.25f;
  p.speed_kmh = 201.5f;
  p.velocity = {10.f, -0.5f, 55.f};
  p.acc_g = {0.5f, -1.5f, 1.f};
  p.wheels = {{{0.1f, 1.f, 0.01f}, {0.2f, 2.f, 0.02f}, {0.3f, 3.f, 0.03f}, {0.4f, 4.f, 0.04f}}};
  p.heading = 45.f;
  p.abs = 1.f;
  p.clutch = 0.5f;
  return p;
}

TEST(ConvertAcc, EveryFieldOfAFullSample) {
  CarState previous;
  previous.heading.degrees = -30.f;
  const CarState state = acc_to_car_state(
      snapshot_of(
          sample_physics(),
          GraphicsSnapshot{.packet_id = 3, .status = 2, .completed_laps = 7, .car_index = 2}),
      previous, 16.5, 1'700'000'000'123);

  CarState expected;
  // The lap is the graphics completed_laps, 7, not anything from physics.
  expected.lap = 7;
  expected.ms_since_last_update = 16.5;
  expected.ms_since_epoch = 1'700'000'000'123;
  expected.speed_kph = 201.5f;
  expected.rpm = 7250;
  // Physics gear 4 becomes 3: the converter subtracts one.
  expected.gear = 3;
  expected.abs = true;
  expected.yaw_delta = 15.f;  // |45| - |-30|
  // Heading degrees pass through unchanged, and radians use the same 0.017453292 factor.
  expected.heading = Angle{45.f * 0.017453292f, 45.f};
  expected.velocity_vector = VelocityVector{10.f, -0.5f, 55.f};
  expected.wheels =
      Wheels{{0.1f, 1.f, 0.01f}, {0.2f, 2.f, 0.02f}, {0.3f, 3.f, 0.03f}, {0.4f, 4.f, 0.04f}};
  // acc_g holds lateral, longitudinal and vertical in that order, so {0.5, -1.5, 1} becomes the
  // pairs {0.5 × 9.81, 0.5}, {-1.5 × 9.81, -1.5} and {9.81, 1}.
  expected.acceleration_vector =
      AccelerationVector{{0.5f * 9.81f, 0.5f}, {-1.5f * 9.81f, -1.5f}, {9.81f, 1.f}};
  // Car 2 turns 240 degrees lock to lock: -0.25 of it is -60 degrees.
  expected.driver_input = DriverInput{0.8f, 0.1f, Angle{-60.f * 0.017453292f, -60.f}, 0.5f};
  EXPECT_EQ(state, expected);
}

TEST(ConvertAcc, AcEvoLeavesDriverInputAtZeroAndConvertsTheRest) {
  const auto snapshot =
      snapshot_of(sample_physics(), GraphicsSnapshot{.completed_laps = 7, .car_index = 2});
  // Both converters get the same snapshot and inputs, so after zeroing ACC's driver input the two
  // results must be equal.
  const CarState evo = ac_evo_to_car_state(snapshot, CarState{}, 4.0, 99);
  CarState acc = acc_to_car_state(snapshot, CarState{}, 4.0, 99);
  EXPECT_EQ(evo.driver_input, DriverInput{});
  acc.driver_input = {};
  EXPECT_EQ(evo, acc);
}

TEST(ConvertAcc, SteeringLockTableEdges) {
  struct Case {
    std::int32_t car_index;
    float lock;
    std::string_view model;
  };
  // Known car indexes map to a model and lock. Negative indexes, gaps such as 32 to 49, 54 and 62,
  // and indexes past the table give "Unknown" with a 360-degree lock.
  const Case cases[] = {
      {std::numeric_limits<std::int32_t>::min(), 360, "Unknown"},
      {-1, 360, "Unknown"},
      {0, 400, "Porsche 991 GT3 R 2018"},
      {7, 283, "BMW M6 GT3 2017"},
      {30, 270, "BMW M4 GT3 2021"},
      {31, 360, "Audi R8 LMS Evo II 2022"},
      {32, 360, "Unknown"},
      {49, 360, "Unknown"},
      {50, 360, "Alpine A110 GT4 2018"},
      {53, 246, "BMW M4 GT4 2018"},
      {54, 360, "Unknown"},
      {55, 360, "Chevrolet Camaro GT4 R 2017"},
      {58, 450, "Maserati Gran Turismo MC GT4 2016"},
      {61, 400, "Porsche 718 Cayman GT4 MR 2019"},
      {62, 360, "Unknown"},
      {100, 360, "Unknown"},
      {std::numeric_limits<std::int32_t>::max(), 360, "Unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.car_index);
    EXPECT_EQ(acc_steering_lock(c.car_index).lock_degrees, c.lock);
    EXPECT_EQ(acc_steering_lock(c.car_index).model, c.model);

    PhysicsSnapshot physics;
    physics.steer_angle = 0.5f;
    const CarState state =
        acc_to_car_state(snapshot_of(physics, {.car_index = c.car_index}), {}, 0, 0);
    // Steering degrees are exactly lock × steer_angle, and radians multiply that by 0.017453292
    // again. EXPECT_EQ holds because the test repeats the same float products.
    EXPECT_EQ(state.driver_input.steering_angle.degrees, c.lock * 0.5f);
    EXPECT_EQ(state.driver_input.steering_angle.radians, c.lock * 0.5f * 0.017453292f);
  }
  PhysicsSnapshot physics;
  physics.steer_angle = 0.5f;
  // Checks one car against plain numbers: half of a 450-degree lock is 225 degrees, about
  // 3.9269907 radians.
  const CarState maserati = acc_to_car_state(snapshot_of(physics, {.car_index = 58}), {}, 0, 0);
  EXPECT_EQ(maserati.driver_input.steering_angle.degrees, 225.f);
  EXPECT_FLOAT_EQ(maserati.driver_input.steering_angle.radians, 3.9269907f);
}

TEST(ConvertAcc, GearAbsAndYawDelta) {
  struct Case {
    const char* what;
    std::int32_t gear;
    float abs;
    float previous_heading;
    float heading;
    std::int32_t expected_gear;
    bool expected_abs;
    float expected_yaw_delta;
  };
  constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
  // Gear 0 becomes -1 and 1 becomes 0, and the int32 minimum wraps to the maximum. ABS of 0.01
  // counts as on, while -1 and NaN count as off. Each heading pair fixes the expected yaw_delta
  // for both converters.
  const Case cases[] = {
      {"reverse", 0, 0.f, 0.f, 0.f, -1, false, 0.f},
      {"neutral", 1, 0.01f, 0.f, 0.f, 0, true, 0.f},
      {"lowest gear wraps", lowest, -1.f, 0.f, 0.f, std::numeric_limits<std::int32_t>::max(), false,
       0.f},
      {"NaN abs", 2, nan, 0.f, 0.f, 1, false, 0.f},
      {"across +-180", 3, 0.f, -170.f, 175.f, 2, false, 5.f},
      {"more than 180", 3, 0.f, 10.f, 200.f, 2, false, 10.f},
      {"first sample", 3, 0.f, 0.f, -90.f, 2, false, 90.f},
      {"turning back", 3, 0.f, 120.f, -100.f, 2, false, -20.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsSnapshot physics;
    physics.gear = c.gear;
    physics.abs = c.abs;
    physics.heading = c.heading;
    CarState previous;
    previous.heading = Angle{c.previous_heading * 0.017453292f, c.previous_heading};
    const CarState state = acc_to_car_state(snapshot_of(physics), previous, 0, 0);
    EXPECT_EQ(state.gear, c.expected_gear);
    EXPECT_EQ(state.abs, c.expected_abs);
    EXPECT_EQ(state.yaw_delta, c.expected_yaw_delta);
    EXPECT_EQ(ac_evo_to_car_state(snapshot_of(physics), previous, 0, 0).yaw_delta,
              c.expected_yaw_delta);
  }
}

// A NaN steer with a known car's lock stays NaN in both units. A NaN heading makes both heading
// and yaw_delta NaN. A NaN in one g axis leaves the other axes at their values.
TEST(ConvertAcc, NotANumberPassesThroughWithoutHarm) {
  PhysicsSnapshot physics;
  physics.steer_angle = nan;
  physics.heading = nan;
  physics.speed_kmh = nan;
  physics.acc_g = {nan, 0.f, 0.f};
  const CarState state = acc_to_car_state(snapshot_of(physics, {.car_index = 58}), {}, 0, 0);
  EXPECT_TRUE(std::isnan(state.driver_input.steering_angle.degrees));
  EXPECT_TRUE(std::isnan(state.driver_input.steering_angle.radians));
  EXPECT_TRUE(std::isnan(state.heading.degrees));
  EXPECT_TRUE(std::isnan(state.yaw_delta));
  EXPECT_TRUE(std::isnan(state.speed_kph));
  EXPECT_TRUE(std::isnan(state.acceleration_vector.lateral.m_s_2));
  EXPECT_EQ(state.acceleration_vector.longitudinal.g, 0.f);

  CarState after_nan;
  after_nan.heading.degrees = nan;
  physics.heading = 20.f;
  // A NaN previous heading makes the next yaw_delta NaN even when the new heading is a normal
  // number.
  EXPECT_TRUE(std::isnan(acc_to_car_state(snapshot_of(physics), after_nan, 0, 0).yaw_delta));
}

}  // namespace
}  // namespace telemetry
