/*
 * Decodes F1 24 UDP datagrams into the fields of an F124State. apply_f1_24_datagram checks for a
 * header and picks the packet kind by its id. For the extended motion and car telemetry kinds, it
 * decodes a block of fixed size at fixed byte offsets into state.motion or state.car_telemetry.
 * Every other field of the state keeps its earlier value. The returned outcome tells the caller
 * which kind arrived or why the datagram was skipped.
 */
#include "gaugelet/f1_24_packets.hpp"

#include "udp_wire.hpp"

namespace gaugelet::f1_24 {
namespace {

using wire::read_le;
using wire::read_le_array;

// A surface type outside 1..11 is stored as 0.
std::uint8_t stored_surface(std::uint8_t raw) { return raw >= 1 && raw <= 11 ? raw : 0; }

// The fields lie back to back, so 60 bytes of the record are read; the last field, four surface
// bytes, starts at offset 56.
CarTelemetryData decode_car_telemetry(std::span<const std::byte> r) {
  CarTelemetryData data{
      .speed = read_le<std::uint16_t>(r, 0),
      .throttle = read_le<float>(r, 2),
      .steer = read_le<float>(r, 6),
      .brake = read_le<float>(r, 10),
      .clutch = read_le<std::uint8_t>(r, 14),
      .gear = read_le<std::int8_t>(r, 15),
      .engine_rpm = read_le<std::uint16_t>(r, 16),
      .drs = read_le<std::uint8_t>(r, 18),
      .rev_lights_percent = read_le<std::uint8_t>(r, 19),
      .rev_lights_bit_value = read_le<std::uint16_t>(r, 20),
      .brakes_temperature = read_le_array<std::uint16_t, 4>(r, 22),
      .tyres_surface_temperature = read_le_array<std::uint8_t, 4>(r, 30),
      .tyres_inner_temperature = read_le_array<std::uint8_t, 4>(r, 34),
      .engine_temperature = read_le<std::uint16_t>(r, 38),
      .tyres_pressure = read_le_array<float, 4>(r, 40),
      .surface_type = read_le_array<std::uint8_t, 4>(r, 56),
  };
  // Raw surface values outside 1..11 become 0: 12 is stored as 0, while 5 stays 5.
  for (auto& surface : data.surface_type) surface = stored_surface(surface);
  return data;
}

// Bytes 0 through 207 of the block are read; each of the nine per-wheel groups takes 16 bytes as
// four 4-byte floats.
MotionExData decode_motion_ex(std::span<const std::byte> b) {
  const auto wheels = [&](std::size_t offset) { return read_le_array<float, 4>(b, offset); };
  const auto f = [&](std::size_t offset) { return read_le<float>(b, offset); };
  return MotionExData{
      .suspension_position = wheels(0),
      .suspension_velocity = wheels(16),
      .suspension_acceleration = wheels(32),
      .wheel_speed = wheels(48),
      .wheel_slip_ratio = wheels(64),
      .wheel_slip_angle = wheels(80),
      .wheel_lat_force = wheels(96),
      .wheel_long_force = wheels(112),
      .height_of_cog_above_ground = f(128),
      .local_velocity_x = f(132),
      .local_velocity_y = f(136),
      .local_velocity_z = f(140),
      .angular_velocity_x = f(144),
      .angular_velocity_y = f(148),
      .angular_velocity_z = f(152),
      .angular_acceleration_x = f(156),
      .angular_acceleration_y = f(160),
      .angular_acceleration_z = f(164),
      .front_wheels_angle = f(168),
      .wheel_vert_force = wheels(172),
      .front_aero_height = f(188),
      .rear_aero_height = f(192),
      .front_roll_angle = f(196),
      .rear_roll_angle = f(200),
      .chassis_yaw = f(204),
  };
}

}  // namespace

PacketOutcome apply_f1_24_datagram(F124State& state, std::span<const std::byte> datagram) {
  if (datagram.size() < header_size) return PacketOutcome::NoHeader;
  const auto packet_id = read_le<std::uint8_t>(datagram, packet_id_offset);
  // The motion block is read straight after the header, and no player index is used.
  if (packet_id == motion_ex_packet_id) {
    if (datagram.size() < header_size + motion_ex_block_size) return PacketOutcome::Truncated;
    state.motion = decode_motion_ex(datagram.subspan(header_size, motion_ex_block_size));
    return PacketOutcome::MotionEx;
  }
  if (packet_id == car_telemetry_packet_id) {
    // At least one full record must follow the header before the player index is read; datagrams
    // shorter than that count as Truncated, not PlayerOutOfRange.
    if (datagram.size() < header_size + car_telemetry_record_size) return PacketOutcome::Truncated;
    const std::size_t player = read_le<std::uint8_t>(datagram, player_car_index_offset);
    // Records sit one after another: player 2 starts at header_size + 2 *
    // car_telemetry_record_size, and the whole record must fit inside the datagram.
    const std::size_t start = header_size + car_telemetry_record_size * player;
    if (start + car_telemetry_record_size > datagram.size()) return PacketOutcome::PlayerOutOfRange;
    state.car_telemetry = decode_car_telemetry(datagram.subspan(start, car_telemetry_record_size));
    return PacketOutcome::CarTelemetry;
  }
  return PacketOutcome::OtherPacket;
}

}  // namespace gaugelet::f1_24
