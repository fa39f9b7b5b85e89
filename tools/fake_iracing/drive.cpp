#include "drive.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fake_iracing {
namespace {

constexpr const char* kWheels[] = {"LF", "RF", "LR", "RR"};
constexpr double kLapSeconds = 30.0;
// The reader turns "RPM" into rpm through pi/30 and a factor of 10.
constexpr double kRpmPerReportedRpm = 30.0 / std::numbers::pi / 10.0;
// The reader divides the accelerations by 10.
constexpr double kAccelerationScale = 10.0;

}  // namespace

std::vector<VarSpec> published_variables() {
  std::vector<VarSpec> vars = {
      {"Speed", VarKind::Float, "m/s"},
      {"RPM", VarKind::Float, "revs/min"},
      {"Gear", VarKind::Int, ""},
      {"Lap", VarKind::BitField, ""},
      {"BrakeABSactive", VarKind::Bool, ""},
      {"Yaw", VarKind::Float, "rad"},
      {"VelocityX", VarKind::Float, "m/s"},
      {"VelocityY", VarKind::Float, "m/s"},
      {"VelocityZ", VarKind::Float, "m/s"},
      {"LatAccel_ST", VarKind::Float, "m/s^2"},
      {"LongAccel_ST", VarKind::Float, "m/s^2"},
      {"VertAccel_ST", VarKind::Float, "m/s^2"},
      {"Throttle", VarKind::Float, "%"},
      {"Brake", VarKind::Float, "%"},
      {"Clutch", VarKind::Float, "%"},
      {"SteeringWheelAngle", VarKind::Float, "rad"},
      {"SessionTime", VarKind::Double, "s"},
  };
  for (const char* wheel : kWheels) {
    vars.push_back({std::string("Tire") + wheel + "_RumblePitch", VarKind::Float, "Hz"});
    vars.push_back({std::string(wheel) + "shockDefl", VarKind::Float, "m"});
  }
  return vars;
}

std::string session_info_text() {
  return "---\n"
         "WeekendInfo:\n"
         " TrackName: fake ring\n"
         " TrackLength: 2.10 km\n"
         "DriverInfo:\n"
         " DriverCarIdx: 0\n"
         " Drivers:\n"
         " - CarIdx: 0\n"
         "   UserName: Test Driver\n"
         "   CarScreenName: Test Car\n"
         "...\n";
}

Sample scripted_drive(double seconds) {
  const double phase = std::fmod(seconds, kLapSeconds);
  Sample s;
  s["SessionTime"] = seconds;
  s["Lap"] = 1 + std::floor(seconds / kLapSeconds);

  double speed = 0;
  if (phase < 20) {  // full throttle
    speed = 10 + 2.5 * phase;
    s["Throttle"] = 1.0;
    s["LongAccel_ST"] = 2.5 * kAccelerationScale;
  } else if (phase < 23) {  // braking, ABS in the middle of it
    speed = 60 - 10 * (phase - 20);
    s["Brake"] = 0.9;
    s["BrakeABSactive"] = phase > 21 && phase < 22 ? 1 : 0;
    s["LongAccel_ST"] = -10 * kAccelerationScale;
  } else {  // corner with kerbs at its apex
    speed = 30;
    s["Throttle"] = 0.4;
    const double steer = 0.6 * std::sin((phase - 23) / 7 * std::numbers::pi);
    s["SteeringWheelAngle"] = steer;
    s["LatAccel_ST"] = 15 * steer * kAccelerationScale;
    if (phase > 25.5 && phase < 26.5) {
      s["TireLF_RumblePitch"] = 40;
      s["TireLR_RumblePitch"] = 38;
    }
  }
  const int gear = std::clamp(static_cast<int>(speed / 12) + 1, 1, 6);
  const double band = speed - (gear - 1) * 12;
  s["Speed"] = speed;
  s["Gear"] = gear;
  s["RPM"] = 3000 + 4000 * std::clamp(band / 12, 0.0, 1.0);
  s["Yaw"] = std::remainder(seconds / kLapSeconds * 2 * std::numbers::pi, 2 * std::numbers::pi);
  s["VelocityX"] = speed;
  s["VertAccel_ST"] = 9.81 * kAccelerationScale;
  for (const char* wheel : kWheels) {
    s[std::string(wheel) + "shockDefl"] = 0.02 + 0.005 * std::sin(seconds * 7);
  }
  return s;
}

Sample steady_drive() {
  return {
      {"Speed", 20},
      {"RPM", 6000},
      {"Gear", 3},
      {"Lap", 2},
      {"BrakeABSactive", 1},
      {"Yaw", 1},
      {"VelocityX", 20},
      {"VelocityY", 0.5},
      {"VelocityZ", -0.25},
      {"LatAccel_ST", 9.81},
      {"LongAccel_ST", -19.62},
      {"VertAccel_ST", 98.1},
      {"Throttle", 0.75},
      {"Brake", 0.25},
      {"Clutch", 0},
      {"SteeringWheelAngle", -0.5},
      {"TireLF_RumblePitch", 0},
      {"LFshockDefl", 0.05},
      {"TireRF_RumblePitch", 40},
      {"RFshockDefl", 0.01},
  };
}

Sample sample_from_car_state(const telemetry::CarState& state) {
  const auto& accel = state.acceleration_vector;
  const auto& input = state.driver_input;
  Sample s = {
      {"Speed", state.speed_kph / 3.6},
      {"RPM", state.rpm * kRpmPerReportedRpm},
      {"Gear", state.gear.value_or(0)},
      {"Lap", state.lap},
      {"BrakeABSactive", state.abs ? 1 : 0},
      {"Yaw", state.heading.radians},
      {"VelocityX", state.velocity_vector.x},
      {"VelocityY", state.velocity_vector.y},
      {"VelocityZ", state.velocity_vector.z},
      {"LatAccel_ST", accel.lateral.m_s_2 * kAccelerationScale},
      {"LongAccel_ST", accel.longitudinal.m_s_2 * kAccelerationScale},
      {"VertAccel_ST", accel.vertical.m_s_2 * kAccelerationScale},
      {"Throttle", input.throttle_position},
      {"Brake", input.brake_position},
      {"Clutch", input.clutch_position},
      {"SteeringWheelAngle", input.steering_angle.radians},
  };
  const telemetry::WheelState* wheels[] = {&state.wheels.front_left, &state.wheels.front_right,
                                           &state.wheels.rear_left, &state.wheels.rear_right};
  for (std::size_t i = 0; i < 4; ++i) {
    s[std::string("Tire") + kWheels[i] + "_RumblePitch"] = wheels[i]->suspension_travel;
  }
  return s;
}

}  // namespace fake_iracing
