/*
 * Maps one Assetto Corsa UDP car-info packet onto the shared CarState. Yaw delta, heading and
 * velocity have no source in this packet, so they stay zero or default. Wheel arrays are read at
 * indices 0 to 3 as front left, front right, rear left and rear right. Acceleration is given in g
 * and passed through from_g, and the steer value is taken as degrees and also converted to
 * radians.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include "telemetry/sources/ac_udp_convert.hpp"
#include "units.hpp"

namespace telemetry {
namespace {

// Truncates toward zero; NaN gives 0 and values beyond the i32 range give its nearest end.
std::int32_t saturating_i32(float value) {
  if (std::isnan(value)) return 0;
  // 2147483648 is 2^31. The i32 maximum cannot be held exactly in a float, so the bound is checked
  // at 2^31, and the cast below only ever sees values that fit.
  if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

WheelState wheel(const gaugelet::ac_udp::RtCarInfo& r, std::size_t k) {
  return WheelState{.slip = r.nd_slip[k],
                    .slip_angle = r.slip_angle[k],
                    .suspension_travel = r.suspension_height[k]};
}

}  // namespace

CarState ac_car_info_to_car_state(const gaugelet::ac_udp::RtCarInfo& r, double ms_since_last_update,
                                  unsigned __int128 ms_since_epoch) {
  return CarState{
      .lap = static_cast<std::uint32_t>(r.lap_count),
      .ms_since_last_update = ms_since_last_update,
      .ms_since_epoch = ms_since_epoch,
      .speed_kph = r.speed_kmh,
      .rpm = saturating_i32(r.engine_rpm),
      .gear = r.gear,
      .abs = r.is_abs_in_action,
      .yaw_delta = 0,
      .heading = {},
      .velocity_vector = {},
      .wheels = {.front_left = wheel(r, 0),
                 .front_right = wheel(r, 1),
                 .rear_left = wheel(r, 2),
                 .rear_right = wheel(r, 3)},
      .acceleration_vector = {.lateral = from_g(r.acc_g_horizontal),
                              .longitudinal = from_g(r.acc_g_frontal),
                              .vertical = from_g(r.acc_g_vertical)},
      .driver_input = {.throttle_position = r.gas,
                       .brake_position = r.brake,
                       .steering_angle = {.radians = r.steer * radians_per_degree,
                                          .degrees = r.steer},
                       .clutch_position = r.clutch},
  };
}

}  // namespace telemetry
