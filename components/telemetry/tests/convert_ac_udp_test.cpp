/*
 * Checks ac_car_info_to_car_state, which maps one UDP car record plus two timing values to a
 * CarState. Each output field comes from one record field. g values become {g × 9.81 m/s², g}
 * pairs, and steering degrees also gain radians. rpm is truncated toward zero and clamped to the
 * int32 range. A NaN input reaches only the fields built from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "quiet_nan.hpp"
#include "telemetry/sources/ac_udp_convert.hpp"

namespace telemetry {
namespace {

using gaugelet::ac_udp::RtCarInfo;

// Each wheel gets distinct values, so a swapped wheel order would show up in the comparison.
RtCarInfo sample_record() {
  RtCarInfo r;
  r.speed_kmh = 123.5f;
  r.is_abs_enabled = true;
  r.is_abs_in_action = true;
  r.acc_g_vertical = 0.2f;
  r.acc_g_horizontal = 1.0f;
  r.acc_g_frontal = -0.5f;
  r.lap_count = 3;
  r.gas = 0.8f;
  r.brake = 0.1f;
  r.clutch = 0.3f;
  r.engine_rpm = 7000.9f;
  r.steer = 90.0f;
  r.gear = 0;
  r.slip_angle = {1.0f, 2.0f, 3.0f, 4.0f};
  r.nd_slip = {0.5f, 0.6f, 0.7f, 0.8f};
  r.suspension_height = {0.05f, 0.06f, 0.07f, 0.08f};
  r.slip_ratio = {9.0f, 9.0f, 9.0f, 9.0f};  // not part of the car state
  return r;
}

TEST(ConvertAcUdp, EveryFieldFromItsRecordField) {
  // The last two arguments pass straight through to ms_since_last_update and ms_since_epoch.
  const CarState state = ac_car_info_to_car_state(sample_record(), 16.5, 1'700'000'000'123);
  CarState expected;
  expected.lap = 3;
  expected.ms_since_last_update = 16.5;
  expected.ms_since_epoch = 1'700'000'000'123;
  expected.speed_kph = 123.5f;
  expected.rpm = 7000;
  // Gear 0 passes through unchanged; this converter does not shift gears.
  expected.gear = 0;
  expected.abs = true;
  // Each wheel's slip comes from nd_slip, its slip angle from slip_angle and its travel from
  // suspension_height, in front-left, front-right, rear-left, rear-right order.
  expected.wheels.front_left = {0.5f, 1.0f, 0.05f};
  expected.wheels.front_right = {0.6f, 2.0f, 0.06f};
  expected.wheels.rear_left = {0.7f, 3.0f, 0.07f};
  expected.wheels.rear_right = {0.8f, 4.0f, 0.08f};
  // Lateral comes from acc_g_horizontal, longitudinal from acc_g_frontal and vertical from
  // acc_g_vertical. For example, 0.2 g gives 0.2 × 9.81 = 1.962 m/s².
  expected.acceleration_vector.lateral = {9.81f, 1.0f};
  expected.acceleration_vector.longitudinal = {-4.905f, -0.5f};
  expected.acceleration_vector.vertical = {1.962f, 0.2f};
  expected.driver_input.throttle_position = 0.8f;
  expected.driver_input.brake_position = 0.1f;
  expected.driver_input.clutch_position = 0.3f;
  // A steer of 90 is in degrees; 90 × 0.017453292 gives about 1.5707963 radians.
  expected.driver_input.steering_angle = {1.5707963f, 90.0f};

  EXPECT_FLOAT_EQ(state.acceleration_vector.vertical.m_s_2,
                  expected.acceleration_vector.vertical.m_s_2);
  EXPECT_FLOAT_EQ(state.acceleration_vector.longitudinal.m_s_2,
                  expected.acceleration_vector.longitudinal.m_s_2);
  EXPECT_FLOAT_EQ(state.driver_input.steering_angle.radians,
                  expected.driver_input.steering_angle.radians);
  // The products above may differ from the decimal literals in the last bit; the rest is exact.
  CarState exact = state;
  exact.acceleration_vector.vertical.m_s_2 = expected.acceleration_vector.vertical.m_s_2;
  exact.acceleration_vector.longitudinal.m_s_2 = expected.acceleration_vector.longitudinal.m_s_2;
  exact.driver_input.steering_angle.radians = expected.driver_input.steering_angle.radians;
  EXPECT_EQ(exact, expected);
}

TEST(ConvertAcUdp, RpmTruncatesAndSaturates) {
  struct Case {
    float engine_rpm;
    std::int32_t rpm;
  };
  // 2147483648 is 2^31, one past the int32 maximum, so it clamps, as do 3e9 and infinity. NaN
  // gives 0. -2^31 is exactly the int32 minimum and is kept.
  const std::vector<Case> cases = {
      {7000.9f, 7000},
      {-7000.9f, -7000},
      {0.99f, 0},
      {nan, 0},
      {2147483648.0f, std::numeric_limits<std::int32_t>::max()},
      {3e9f, std::numeric_limits<std::int32_t>::max()},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int32_t>::max()},
      {-2147483648.0f, std::numeric_limits<std::int32_t>::min()},
      {-3e9f, std::numeric_limits<std::int32_t>::min()},
      {2147483520.0f, 2147483520},  // the largest float below 2^31
  };
  for (const auto& c : cases) {
    RtCarInfo record;
    record.engine_rpm = c.engine_rpm;
    EXPECT_EQ(ac_car_info_to_car_state(record, 0, 0).rpm, c.rpm) << c.engine_rpm;
  }
}

TEST(ConvertAcUdp, NanInputsPassThroughToTheirFields) {
  RtCarInfo record = sample_record();
  record.speed_kmh = nan;
  record.acc_g_horizontal = nan;
  record.nd_slip[2] = nan;
  const CarState state = ac_car_info_to_car_state(record, 0, 0);
  EXPECT_TRUE(std::isnan(state.speed_kph));
  EXPECT_TRUE(std::isnan(state.acceleration_vector.lateral.g));
  EXPECT_TRUE(std::isnan(state.acceleration_vector.lateral.m_s_2));
  EXPECT_TRUE(std::isnan(state.wheels.rear_left.slip));
  // The NaN in one wheel's slip leaves the other wheels untouched.
  EXPECT_EQ(state.wheels.rear_right.slip, 0.8f);
}

}  // namespace
}  // namespace telemetry
