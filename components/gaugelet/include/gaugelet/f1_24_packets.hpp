#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace gaugelet::f1_24 {

inline constexpr std::size_t header_size = 29;
inline constexpr std::size_t packet_id_offset = 6;
inline constexpr std::size_t player_car_index_offset = 27;
inline constexpr std::uint8_t car_telemetry_packet_id = 6;
inline constexpr std::uint8_t motion_ex_packet_id = 13;
inline constexpr std::size_t car_telemetry_record_size = 60;
inline constexpr std::size_t motion_ex_block_size = 208;
inline constexpr std::size_t surface_type_count = 12;  // stored surface types are 0..11

// Per-wheel arrays: rear left, rear right, front left, front right.
template <typename T>
using Wheels = std::array<T, 4>;

// One car's record of the car-telemetry packet (id 6).
struct CarTelemetryData {
  std::uint16_t speed = 0;  // km/h
  float throttle = 0;
  float steer = 0;
  float brake = 0;
  std::uint8_t clutch = 0;
  std::int8_t gear = 0;
  std::uint16_t engine_rpm = 0;
  std::uint8_t drs = 0;
  std::uint8_t rev_lights_percent = 0;
  std::uint16_t rev_lights_bit_value = 0;
  Wheels<std::uint16_t> brakes_temperature{};
  Wheels<std::uint8_t> tyres_surface_temperature{};
  Wheels<std::uint8_t> tyres_inner_temperature{};
  std::uint16_t engine_temperature = 0;
  Wheels<float> tyres_pressure{};
  Wheels<std::uint8_t> surface_type{};
  bool operator==(const CarTelemetryData&) const = default;
};

// The player's block of the extended motion packet (id 13).
struct MotionExData {
  Wheels<float> suspension_position{};
  Wheels<float> suspension_velocity{};
  Wheels<float> suspension_acceleration{};
  Wheels<float> wheel_speed{};
  Wheels<float> wheel_slip_ratio{};
  Wheels<float> wheel_slip_angle{};
  Wheels<float> wheel_lat_force{};
  Wheels<float> wheel_long_force{};
  float height_of_cog_above_ground = 0;
  float local_velocity_x = 0;
  float local_velocity_y = 0;
  float local_velocity_z = 0;
  float angular_velocity_x = 0;
  float angular_velocity_y = 0;
  float angular_velocity_z = 0;
  float angular_acceleration_x = 0;
  float angular_acceleration_y = 0;
  float angular_acceleration_z = 0;
  float front_wheels_angle = 0;
  Wheels<float> wheel_vert_force{};
  float front_aero_height = 0;
  float rear_aero_height = 0;
  float front_roll_angle = 0;
  float rear_roll_angle = 0;
  float chassis_yaw = 0;
  bool operator==(const MotionExData&) const = default;
};

// The snapshot: the latest of each packet kind, all zero at first.
struct F124State {
  CarTelemetryData car_telemetry;
  MotionExData motion;
  bool operator==(const F124State&) const = default;
};

enum class PacketOutcome {
  NoHeader,          // 28 bytes or fewer
  CarTelemetry,      // the player's record was copied
  MotionEx,          // the motion block was copied
  OtherPacket,       // an id this reader does not read
  Truncated,         // the datagram ends before the block its id announces
  PlayerOutOfRange,  // the player's record does not lie within the datagram
};

// Applies one datagram to the snapshot; every outcome but CarTelemetry and MotionEx leaves it
// unchanged. Never reads outside `datagram`.
PacketOutcome apply_f1_24_datagram(F124State& state, std::span<const std::byte> datagram);

}  // namespace gaugelet::f1_24
