/*
 * Builds the byte images of a handshake response and a car-info record, sized by gaugelet::ac_udp.
 * ByteWriter writes each field at a fixed byte offset. car_info_from_state maps a
 * telemetry::CarState into RtCarInfo, and steady_car_info gives fixed sample values. Either result
 * then goes through car_info_datagram, which lays out every field at its offset.
 */
#include "ac_wire.hpp"

#include <array>
#include <cstdint>
#include <string_view>

#include "fake_common/byte_writer.hpp"

namespace fake_ac {
namespace {

using fake_common::ByteWriter;
using gaugelet::ac_udp::RtCarInfo;

// ASCII text only; the rest of the 50 units is "%".
void put_text(ByteWriter& w, std::size_t offset, std::string_view text) {
  // Each text takes fifty 16-bit units, that is 100 bytes, so the fields at 0, 100, 208 and 308 do
  // not overlap. Each byte becomes one unit, and longer text is cut at 50. For example, "abc"
  // gives 'a', 'b', 'c' and then 47 '%' units.
  for (std::size_t i = 0; i < 50; ++i) {
    w.put<std::uint16_t>(offset + 2 * i,
                         i < text.size() ? static_cast<std::uint8_t>(text[i]) : u'%');
  }
}

}  // namespace

std::vector<std::byte> handshake_datagram(std::string_view car_name, std::string_view driver_name,
                                          std::string_view track_name,
                                          std::string_view track_config) {
  ByteWriter w(gaugelet::ac_udp::handshake_response_size);
  put_text(w, 0, car_name);
  put_text(w, 100, driver_name);
  w.put<std::int32_t>(200, 4242);
  w.put<std::int32_t>(204, 1);
  put_text(w, 208, track_name);
  put_text(w, 308, track_config);
  return w.take();
}

std::vector<std::byte> car_info_datagram(const RtCarInfo& r) {
  // Single fields sit at their own offsets. The per-wheel arrays start 16 bytes apart, room for
  // four 4-byte values each, from 84 through the array at 292.
  ByteWriter w(gaugelet::ac_udp::car_info_size);
  w.put<std::uint8_t>(0, r.identifier);
  w.put<std::int32_t>(4, r.size);
  w.put<float>(8, r.speed_kmh);
  w.put<float>(12, r.speed_mph);
  w.put<float>(16, r.speed_ms);
  w.put<std::uint8_t>(20, r.is_abs_enabled);
  w.put<std::uint8_t>(21, r.is_abs_in_action);
  w.put<std::uint8_t>(22, r.is_tc_in_action);
  w.put<std::uint8_t>(23, r.is_tc_enabled);
  w.put<std::uint8_t>(24, r.is_in_pit);
  w.put<std::uint8_t>(25, r.is_engine_limiter_on);
  w.put<float>(28, r.acc_g_vertical);
  w.put<float>(32, r.acc_g_horizontal);
  w.put<float>(36, r.acc_g_frontal);
  w.put<std::int32_t>(40, r.lap_time);
  w.put<std::int32_t>(44, r.last_lap);
  w.put<std::int32_t>(48, r.best_lap);
  w.put<std::int32_t>(52, r.lap_count);
  w.put<float>(56, r.gas);
  w.put<float>(60, r.brake);
  w.put<float>(64, r.clutch);
  w.put<float>(68, r.engine_rpm);
  w.put<float>(72, r.steer);
  w.put<std::int32_t>(76, r.gear);
  w.put<float>(80, r.cg_height);
  w.put(84, r.wheel_angular_speed);
  w.put(100, r.slip_angle);
  w.put(116, r.slip_angle_contact_patch);
  w.put(132, r.slip_ratio);
  w.put(148, r.tyre_slip);
  w.put(164, r.nd_slip);
  w.put(180, r.load);
  w.put(196, r.dy);
  w.put(212, r.mz);
  w.put(228, r.tyre_dirty_level);
  w.put(244, r.camber_rad);
  w.put(260, r.tyre_radius);
  w.put(276, r.tyre_loaded_radius);
  w.put(292, r.suspension_height);
  w.put<float>(308, r.car_position_normalized);
  w.put<float>(312, r.car_slope);
  w.put(316, r.car_coordinates);
  return w.take();
}

RtCarInfo car_info_from_state(const telemetry::CarState& s) {
  RtCarInfo r;
  r.identifier = 'a';
  // The record carries its own total size in bytes.
  r.size = static_cast<std::int32_t>(gaugelet::ac_udp::car_info_size);
  r.speed_kmh = s.speed_kph;
  // The other speed units are derived from km/h. For example, 100 km/h gives 27.78 m/s and 62.14
  // mph.
  r.speed_ms = s.speed_kph / 3.6f;
  r.speed_mph = s.speed_kph / 1.609344f;
  // ABS is reported as always enabled. Traction control, pit and limiter flags keep RtCarInfo's
  // defaults.
  r.is_abs_enabled = true;
  r.is_abs_in_action = s.abs;
  r.acc_g_vertical = s.acceleration_vector.vertical.g;
  r.acc_g_horizontal = s.acceleration_vector.lateral.g;
  r.acc_g_frontal = s.acceleration_vector.longitudinal.g;
  r.lap_count = static_cast<std::int32_t>(s.lap);
  r.gas = s.driver_input.throttle_position;
  r.brake = s.driver_input.brake_position;
  r.clutch = s.driver_input.clutch_position;
  r.engine_rpm = static_cast<float>(s.rpm);
  r.steer = s.driver_input.steering_angle.degrees;
  // With no known gear, 0 is sent.
  r.gear = s.gear.value_or(0);
  // Array indexes 0 to 3 follow the order front left, front right, rear left, rear right.
  const telemetry::WheelState* wheels[4] = {&s.wheels.front_left, &s.wheels.front_right,
                                            &s.wheels.rear_left, &s.wheels.rear_right};
  for (std::size_t k = 0; k < 4; ++k) {
    r.nd_slip[k] = wheels[k]->slip;
    r.slip_angle[k] = wheels[k]->slip_angle;
    r.suspension_height[k] = wheels[k]->suspension_travel;
  }
  return r;
}

RtCarInfo steady_car_info() {
  RtCarInfo r;
  r.identifier = 'a';
  r.size = static_cast<std::int32_t>(gaugelet::ac_udp::car_info_size);
  // Only speed_kmh is set here. The m/s and mph fields keep RtCarInfo's defaults, unlike in
  // car_info_from_state.
  r.speed_kmh = 123.5f;
  r.is_abs_in_action = true;
  r.acc_g_vertical = 0.125f;
  r.acc_g_horizontal = 0.5f;
  r.acc_g_frontal = -0.25f;
  r.lap_count = 2;
  r.gas = 0.75f;
  r.brake = 0.25f;
  r.clutch = 0.5f;
  r.engine_rpm = 6500.7f;
  r.steer = 45.0f;
  r.gear = 3;
  r.nd_slip = {0.1f, 0.2f, 0.3f, 0.4f};
  r.slip_angle = {1.0f, 2.0f, 3.0f, 4.0f};
  r.suspension_height = {0.01f, 0.02f, 0.03f, 0.04f};
  return r;
}

}  // namespace fake_ac
