#include "f1_wire.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "fake_common/byte_writer.hpp"

namespace fake_f1_24 {
namespace {

using fake_common::ByteWriter;
using gaugelet::f1_24::CarTelemetryData;
using gaugelet::f1_24::F124State;
using gaugelet::f1_24::MotionExData;

void put_header(ByteWriter& w, std::uint8_t packet_id, const Frame& frame) {
  w.put<std::uint16_t>(0, 2024);
  w.put<std::uint8_t>(2, 24);
  w.put<std::uint8_t>(3, 1);
  w.put<std::uint8_t>(4, 0);
  w.put<std::uint8_t>(5, 1);
  w.put<std::uint8_t>(6, packet_id);
  w.put<std::uint64_t>(7, 0x5EED'F124'0000'0001ULL);
  w.put<float>(15, frame.session_time);
  w.put<std::uint32_t>(19, frame.number);
  w.put<std::uint32_t>(23, frame.number);
  w.put<std::uint8_t>(27, frame.player_car_index);
  w.put<std::uint8_t>(28, 255);
}

template <typename T>
T clamped(float value) {
  if (!std::isfinite(value)) return 0;
  const float low = static_cast<float>(std::numeric_limits<T>::min());
  const float high = static_cast<float>(std::numeric_limits<T>::max());
  return static_cast<T>(std::lround(std::clamp(value, low, high)));
}

}  // namespace

std::vector<std::byte> car_telemetry_packet(const CarTelemetryData& c, const Frame& frame) {
  ByteWriter w(gaugelet::f1_24::header_size +
               gaugelet::f1_24::car_telemetry_record_size * car_count + 3);
  put_header(w, gaugelet::f1_24::car_telemetry_packet_id, frame);
  const std::size_t r = gaugelet::f1_24::header_size +
                        gaugelet::f1_24::car_telemetry_record_size * frame.player_car_index;
  w.put<std::uint16_t>(r + 0, c.speed);
  w.put<float>(r + 2, c.throttle);
  w.put<float>(r + 6, c.steer);
  w.put<float>(r + 10, c.brake);
  w.put<std::uint8_t>(r + 14, c.clutch);
  w.put<std::int8_t>(r + 15, c.gear);
  w.put<std::uint16_t>(r + 16, c.engine_rpm);
  w.put<std::uint8_t>(r + 18, c.drs);
  w.put<std::uint8_t>(r + 19, c.rev_lights_percent);
  w.put<std::uint16_t>(r + 20, c.rev_lights_bit_value);
  w.put(r + 22, c.brakes_temperature);
  w.put(r + 30, c.tyres_surface_temperature);
  w.put(r + 34, c.tyres_inner_temperature);
  w.put<std::uint16_t>(r + 38, c.engine_temperature);
  w.put(r + 40, c.tyres_pressure);
  w.put(r + 56, c.surface_type);
  return w.take();
}

std::vector<std::byte> motion_ex_packet(const MotionExData& m, const Frame& frame) {
  ByteWriter w(gaugelet::f1_24::header_size + gaugelet::f1_24::motion_ex_block_size);
  put_header(w, gaugelet::f1_24::motion_ex_packet_id, frame);
  const std::size_t b = gaugelet::f1_24::header_size;
  w.put(b + 0, m.suspension_position);
  w.put(b + 16, m.suspension_velocity);
  w.put(b + 32, m.suspension_acceleration);
  w.put(b + 48, m.wheel_speed);
  w.put(b + 64, m.wheel_slip_ratio);
  w.put(b + 80, m.wheel_slip_angle);
  w.put(b + 96, m.wheel_lat_force);
  w.put(b + 112, m.wheel_long_force);
  w.put<float>(b + 128, m.height_of_cog_above_ground);
  w.put<float>(b + 132, m.local_velocity_x);
  w.put<float>(b + 136, m.local_velocity_y);
  w.put<float>(b + 140, m.local_velocity_z);
  w.put<float>(b + 144, m.angular_velocity_x);
  w.put<float>(b + 148, m.angular_velocity_y);
  w.put<float>(b + 152, m.angular_velocity_z);
  w.put<float>(b + 156, m.angular_acceleration_x);
  w.put<float>(b + 160, m.angular_acceleration_y);
  w.put<float>(b + 164, m.angular_acceleration_z);
  w.put<float>(b + 168, m.front_wheels_angle);
  w.put(b + 172, m.wheel_vert_force);
  w.put<float>(b + 188, m.front_aero_height);
  w.put<float>(b + 192, m.rear_aero_height);
  w.put<float>(b + 196, m.front_roll_angle);
  w.put<float>(b + 200, m.rear_roll_angle);
  w.put<float>(b + 204, m.chassis_yaw);
  return w.take();
}

F124State state_from_car_state(const telemetry::CarState& s) {
  F124State out;
  auto& c = out.car_telemetry;
  c.speed = clamped<std::uint16_t>(s.speed_kph);
  c.throttle = s.driver_input.throttle_position;
  c.steer = s.driver_input.steering_angle.degrees / 240.0f;
  c.brake = s.driver_input.brake_position;
  c.gear = clamped<std::int8_t>(static_cast<float>(s.gear.value_or(0)));
  c.engine_rpm = clamped<std::uint16_t>(static_cast<float>(s.rpm));
  // The game's order: rear left, rear right, front left, front right.
  const telemetry::WheelState* wheels[4] = {&s.wheels.rear_left, &s.wheels.rear_right,
                                            &s.wheels.front_left, &s.wheels.front_right};
  for (std::size_t m = 0; m < 4; ++m) {
    out.motion.wheel_slip_ratio[m] = wheels[m]->slip / 10.0f;
    out.motion.wheel_slip_angle[m] = wheels[m]->slip_angle / 10.0f;
    out.motion.suspension_position[m] = wheels[m]->suspension_travel * 1000.0f;
  }
  return out;
}

F124State steady_state() {
  F124State s;
  auto& c = s.car_telemetry;
  c.speed = 250;
  c.throttle = 0.75f;
  c.steer = 0.25f;
  c.brake = 0.125f;
  c.clutch = 10;
  c.gear = 6;
  c.engine_rpm = 11000;
  c.surface_type = {0, 1, 9, 11};
  s.motion.wheel_slip_ratio = {-0.1f, 0.2f, -0.3f, 0.4f};
  s.motion.wheel_slip_angle = {0.01f, -0.02f, 0.03f, -0.04f};
  s.motion.suspension_position = {-10.0f, 20.0f, -30.0f, 40.0f};
  return s;
}

}  // namespace fake_f1_24
