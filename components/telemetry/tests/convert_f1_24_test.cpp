/*
 * Checks that f1_24_state_to_car_state turns an F124State snapshot into a CarState. sample_state
 * fills the packet fields, and each test runs the conversion and compares the result field by
 * field with values worked out by hand from those inputs. The per-wheel arrays must land on the
 * matching named wheels, each scaled by its own formula. A NaN input must come through as NaN
 * without touching the other wheels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quiet_nan.hpp"
#include "telemetry/sources/f1_24_convert.hpp"

namespace telemetry {
namespace {

using gaugelet::f1_24::F124State;

// Wheel arrays in the game's order: rear left, rear right, front left, front right.
F124State sample_state() {
  F124State s;
  s.car_telemetry.speed = 287;
  s.car_telemetry.throttle = 0.75f;
  s.car_telemetry.steer = -0.5f;
  s.car_telemetry.brake = 0.25f;
  s.car_telemetry.clutch = 80;  // not part of the car state
  s.car_telemetry.gear = -1;
  s.car_telemetry.engine_rpm = 11500;
  s.car_telemetry.surface_type = {9, 0, 1, 11};
  s.motion.wheel_slip_ratio = {-0.3f, 0.1f, 0.2f, -0.4f};
  s.motion.wheel_slip_angle = {0.05f, -0.06f, 0.07f, -0.08f};
  s.motion.suspension_position = {-20.0f, 10.0f, 5.0f, -8.0f};
  s.motion.local_velocity_x = 50.0f;  // not part of the car state
  return s;
}

TEST(ConvertF124, EveryFieldFromItsPacketField) {
  // The two trailing arguments, 8.25 and 42, are the update interval and the epoch time; the
  // checks below expect both copied unchanged.
  const CarState state = f1_24_state_to_car_state(sample_state(), 8.25, 42);
  EXPECT_EQ(state.lap, 0u);
  EXPECT_EQ(state.ms_since_last_update, 8.25);
  EXPECT_EQ(state.ms_since_epoch, 42u);
  EXPECT_EQ(state.speed_kph, 287.0f);
  EXPECT_EQ(state.rpm, 11500);
  EXPECT_EQ(state.gear, -1);
  EXPECT_FALSE(state.abs);
  // Yaw, heading, velocity and acceleration stay at their defaults even though local_velocity_x is
  // set in the sample.
  EXPECT_EQ(state.yaw_delta, 0.0f);
  EXPECT_EQ(state.heading, Angle{});
  EXPECT_EQ(state.velocity_vector, VelocityVector{});
  EXPECT_EQ(state.acceleration_vector, AccelerationVector{});
  EXPECT_EQ(state.driver_input.throttle_position, 0.75f);
  EXPECT_EQ(state.driver_input.brake_position, 0.25f);
  EXPECT_EQ(state.driver_input.clutch_position, 0.0f);
  // A steer of -0.5 becoming -120 degrees implies a scale of 240 degrees for a full steer of 1.
  // The radians are the same angle, -120 × π/180.
  EXPECT_EQ(state.driver_input.steering_angle.degrees, -120.0f);
  EXPECT_FLOAT_EQ(state.driver_input.steering_angle.radians, -2.0943951f);

  struct Wheel {
    const char* name;
    WheelState actual;
    WheelState expected;
  };
  // The expected triples are slip, slip angle and suspension travel. Slip is the slip ratio's
  // magnitude times 10, so -0.3 gives 3.0, and slip angle is the angle's magnitude times 10, so
  // -0.06 gives 0.6. Travel is the position's magnitude over 1000 times the surface factor, so
  // front right's -8 on surface 11 gives 0.008 × 1.3 = 0.0104.
  const std::vector<Wheel> wheels = {
      // rear left: surface 9 (factor 1.5), |-20| / 1000 * 1.5
      {"rear left", state.wheels.rear_left, {3.0f, 0.5f, 0.03f}},
      // rear right: surface 0 (factor 1.0)
      {"rear right", state.wheels.rear_right, {1.0f, 0.6f, 0.01f}},
      // front left: surface 1 (factor 1.5)
      {"front left", state.wheels.front_left, {2.0f, 0.7f, 0.0075f}},
      // front right: surface 11 (factor 1.3)
      {"front right", state.wheels.front_right, {4.0f, 0.8f, 0.0104f}},
  };
  for (const auto& w : wheels) {
    EXPECT_FLOAT_EQ(w.actual.slip, w.expected.slip) << w.name;
    EXPECT_FLOAT_EQ(w.actual.slip_angle, w.expected.slip_angle) << w.name;
    EXPECT_FLOAT_EQ(w.actual.suspension_travel, w.expected.suspension_travel) << w.name;
  }
}

TEST(ConvertF124, SurfaceFactors) {
  const float expected[12] = {1.0f, 1.5f, 1.2f, 1.1f, 1.1f, 0.8f,
                              0.8f, 0.8f, 1.0f, 1.5f, 1.1f, 1.3f};
  for (std::uint8_t surface = 0; surface < 12; ++surface) {
    F124State s;
    s.car_telemetry.surface_type = {surface, 0, 0, 0};
    // A position of 1000 makes the travel equal to the factor itself, so each expected entry is
    // the table value for that surface index.
    s.motion.suspension_position = {1000.0f, 0, 0, 0};
    EXPECT_FLOAT_EQ(f1_24_state_to_car_state(s, 0, 0).wheels.rear_left.suspension_travel,
                    expected[surface])
        << int(surface);
  }
  // A surface type beyond the table (only possible for a hand-made snapshot) counts as 0.
  F124State s;
  s.car_telemetry.surface_type = {0, 0, 0, 200};
  s.motion.suspension_position = {0, 0, 0, 1000.0f};
  EXPECT_FLOAT_EQ(f1_24_state_to_car_state(s, 0, 0).wheels.front_right.suspension_travel, 1.0f);
}

TEST(ConvertF124, NanInputsStayNan) {
  F124State s = sample_state();
  s.motion.wheel_slip_ratio[2] = nan;
  s.car_telemetry.steer = nan;
  const CarState state = f1_24_state_to_car_state(s, 0, 0);
  EXPECT_TRUE(std::isnan(state.wheels.front_left.slip));
  EXPECT_TRUE(std::isnan(state.driver_input.steering_angle.degrees));
  EXPECT_TRUE(std::isnan(state.driver_input.steering_angle.radians));
  // Front right's slip of 4.0 shows that the NaN put in index 2, front left, stays confined to
  // that wheel.
  EXPECT_FLOAT_EQ(state.wheels.front_right.slip, 4.0f);
}

}  // namespace
}  // namespace telemetry
