/*
 * Builds a CarState from one iRacing frame by looking up variables by name. A missing variable
 * falls back to zero or false through value_or, so a frame lacking some variables still converts.
 * Speed is converted from m/s to kph, angles are read in radians with degrees derived from them,
 * and accelerations are divided by 10 and then expressed in g as well.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "telemetry/sources/iracing_conversion.hpp"

namespace telemetry {
namespace {

using gaugelet::IRacingFrame;

constexpr float kStandardGravity = 9.81f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr double kMetresPerSecondToKph = 3.6;
constexpr double kRpmToRadiansPerSecond = 0.10471975511965977;  // pi / 30
constexpr float kAccelerationScale = 10.0f;

float float_var(const IRacingFrame& frame, std::string_view name) {
  return gaugelet::read_var_f32(frame, name).value_or(0.0f);
}

double double_var(const IRacingFrame& frame, std::string_view name) {
  return gaugelet::read_var_f64(frame, name).value_or(0.0);
}

// Truncates toward zero; NaN gives 0 and values beyond the range give its nearest end.
std::int32_t saturate_i32(double value) {
  if (std::isnan(value)) return 0;
  // The i32 maximum is exact as a double, so values at or above it saturate, and the cast below
  // only receives values in range.
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

// "RPM" scaled by pi/30 and then by 10, saturating at both steps.
std::int32_t engine_rpm(const IRacingFrame& frame) {
  // Example: an RPM of 6000 times pi/30 is 628.3, which truncates to 628, and times 10 gives 6280.
  const std::int32_t scaled = saturate_i32(double_var(frame, "RPM") * kRpmToRadiansPerSecond);
  return saturate_i32(static_cast<double>(scaled) * 10.0);
}

// An Int variable, or a Char variable's byte value; present only within -128..127.
std::optional<std::int32_t> gear(const IRacingFrame& frame) {
  std::optional<std::int32_t> value = gaugelet::read_var_i32(frame, "Gear");
  // An Int variable is tried first; if it is absent, the Char variable of the same name is tried.
  if (!value) value = gaugelet::read_var_char(frame, "Gear");
  if (value && (*value < -128 || *value > 127)) return std::nullopt;
  return value;
}

Acceleration acceleration(const IRacingFrame& frame, std::string_view name) {
  // Example: a reading of 98.1 becomes 9.81 m/s², which is 1 g.
  const float m_s_2 = float_var(frame, name) / kAccelerationScale;
  return {m_s_2, m_s_2 / kStandardGravity};
}

Angle angle_from_radians(float radians) { return {radians, radians * kDegreesPerRadian}; }

// The rumble pitch of a wheel, or its shock deflection while the pitch reads exactly 0.
WheelState wheel(const IRacingFrame& frame, const std::string& code) {
  WheelState state;
  // Reads "TireLF_RumblePitch" and similar. If it is absent, suspension travel keeps its default;
  // if it is exactly 0, "LFshockDefl" and similar are used instead.
  const auto pitch = gaugelet::read_var_f32(frame, "Tire" + code + "_RumblePitch");
  if (pitch)
    state.suspension_travel = *pitch != 0.0f ? *pitch : float_var(frame, code + "shockDefl");
  return state;
}

}  // namespace

CarState iracing_frame_to_car_state(const IRacingFrame& frame, const SampleTiming& time) {
  CarState state;
  // Lap is read as a bitfield variable and becomes 0 when it is missing.
  state.lap = gaugelet::read_var_bitfield(frame, "Lap").value_or(0);
  state.ms_since_last_update = time.ms_since_last_update;
  state.ms_since_epoch = time.ms_since_epoch;
  // For example, 10 m/s becomes 36 kph.
  state.speed_kph = static_cast<float>(double_var(frame, "Speed") * kMetresPerSecondToKph);
  state.rpm = engine_rpm(frame);
  state.gear = gear(frame);
  state.abs = gaugelet::read_var_bool(frame, "BrakeABSactive").value_or(false);
  // iRacing provides no yaw delta here, so it is always zero.
  state.yaw_delta = 0.0f;
  state.heading = angle_from_radians(float_var(frame, "Yaw"));
  state.velocity_vector = {float_var(frame, "VelocityX"), float_var(frame, "VelocityY"),
                           float_var(frame, "VelocityZ")};
  // The order is front left, front right, rear left, rear right, matching the order of the Wheels
  // fields.
  state.wheels = {wheel(frame, "LF"), wheel(frame, "RF"), wheel(frame, "LR"), wheel(frame, "RR")};
  state.acceleration_vector = {acceleration(frame, "LatAccel_ST"),
                               acceleration(frame, "LongAccel_ST"),
                               acceleration(frame, "VertAccel_ST")};
  state.driver_input.throttle_position = float_var(frame, "Throttle");
  state.driver_input.brake_position = float_var(frame, "Brake");
  state.driver_input.steering_angle = angle_from_radians(float_var(frame, "SteeringWheelAngle"));
  state.driver_input.clutch_position = float_var(frame, "Clutch");
  return state;
}

}  // namespace telemetry
