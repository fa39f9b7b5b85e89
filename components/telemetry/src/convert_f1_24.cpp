/*
 * Converts the combined F1 24 state into CarState, reading only the car telemetry and motion data.
 * Lap, ABS, yaw delta, heading, velocity, acceleration and clutch are set to zero or left default.
 * Each wheel is read from the game's arrays through the index constants, which turns the game's
 * wheel order into the front-left-first order CarState uses.
 */
#include <cmath>
#include <cstddef>

#include "telemetry/sources/f1_24_convert.hpp"
#include "units.hpp"

namespace telemetry {
namespace {

// For example, a steer value of 0.5 gives 0.5 × 240 = 120 degrees.
constexpr float degrees_per_steer_unit = 240.0f;

// The game's wheel arrays run rear left, rear right, front left, front right.
constexpr std::size_t front_left = 2;
constexpr std::size_t front_right = 3;
constexpr std::size_t rear_left = 0;
constexpr std::size_t rear_right = 1;

WheelState wheel(const gaugelet::f1_24::F124State& s, std::size_t m) {
  const std::uint8_t surface = s.car_telemetry.surface_type[m];
  // A surface type past the end of the factor table uses the factor at index 0 instead of reading
  // out of range.
  const float factor = surface < f1_24_surface_factor.size() ? f1_24_surface_factor[surface]
                                                             : f1_24_surface_factor[0];
  return WheelState{
      .slip = std::fabs(s.motion.wheel_slip_ratio[m]) * 10.0f,
      .slip_angle = std::fabs(s.motion.wheel_slip_angle[m]) * 10.0f,
      .suspension_travel = std::fabs(s.motion.suspension_position[m]) / 1000.0f * factor,
  };
}

}  // namespace

CarState f1_24_state_to_car_state(const gaugelet::f1_24::F124State& s, double ms_since_last_update,
                                  unsigned __int128 ms_since_epoch) {
  const auto& car = s.car_telemetry;
  const float steering_degrees = car.steer * degrees_per_steer_unit;
  return CarState{
      .lap = 0,
      .ms_since_last_update = ms_since_last_update,
      .ms_since_epoch = ms_since_epoch,
      .speed_kph = static_cast<float>(car.speed),
      .rpm = car.engine_rpm,
      .gear = car.gear,
      .abs = false,
      .yaw_delta = 0,
      .heading = {},
      .velocity_vector = {},
      .wheels = {.front_left = wheel(s, front_left),
                 .front_right = wheel(s, front_right),
                 .rear_left = wheel(s, rear_left),
                 .rear_right = wheel(s, rear_right)},
      .acceleration_vector = {},
      .driver_input = {.throttle_position = car.throttle,
                       .brake_position = car.brake,
                       .steering_angle = {.radians = steering_degrees * radians_per_degree,
                                          .degrees = steering_degrees},
                       .clutch_position = 0},
  };
}

}  // namespace telemetry
