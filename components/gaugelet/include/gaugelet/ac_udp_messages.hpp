#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

namespace gaugelet::ac_udp {

// The requests a client sends to the game, as the operation field of the 12-byte request.
enum class Operation : std::int32_t {
  Handshake = 0,
  Subscribe = 1,
  Dismiss = 3,
};

inline constexpr std::size_t request_size = 12;
inline constexpr std::size_t handshake_response_size = 408;
inline constexpr std::size_t car_info_size = 328;
inline constexpr std::size_t lap_size = 212;

// {identifier 0, version 1, operation}, little-endian.
std::array<std::byte, request_size> encode_request(Operation operation);

// Texts are held as UTF-8.
struct HandshakeResponse {
  std::string car_name;
  std::string driver_name;
  std::int32_t identifier = 0;
  std::int32_t version = 0;
  std::string track_name;
  std::string track_config;
  bool operator==(const HandshakeResponse&) const = default;
};

struct RtLap {
  std::int32_t car_identifier_number = 0;
  std::int32_t lap = 0;
  std::string driver_name;
  std::string car_name;
  std::int32_t time = 0;
  bool operator==(const RtLap&) const = default;
};

using Wheels4 = std::array<float, 4>;  // front left, front right, rear left, rear right

// One car update, laid out as on the wire (its padding named), so that records compare byte for
// byte: a record is new when any of its bytes differs from the previous one. Floats thus compare
// by their bits: an unchanged record holding NaN equals itself, and 0.0 differs from -0.0.
struct RtCarInfo {
  std::uint8_t identifier = 0;
  std::array<std::uint8_t, 3> unused_after_identifier{};
  std::int32_t size = 0;
  float speed_kmh = 0;
  float speed_mph = 0;
  float speed_ms = 0;
  bool is_abs_enabled = false;
  bool is_abs_in_action = false;
  bool is_tc_in_action = false;
  bool is_tc_enabled = false;
  bool is_in_pit = false;
  bool is_engine_limiter_on = false;
  std::array<std::uint8_t, 2> unused_after_flags{};
  float acc_g_vertical = 0;
  float acc_g_horizontal = 0;
  float acc_g_frontal = 0;
  std::int32_t lap_time = 0;
  std::int32_t last_lap = 0;
  std::int32_t best_lap = 0;
  std::int32_t lap_count = 0;
  float gas = 0;
  float brake = 0;
  float clutch = 0;
  float engine_rpm = 0;
  float steer = 0;
  std::int32_t gear = 0;
  float cg_height = 0;
  Wheels4 wheel_angular_speed{};
  Wheels4 slip_angle{};
  Wheels4 slip_angle_contact_patch{};
  Wheels4 slip_ratio{};
  Wheels4 tyre_slip{};
  Wheels4 nd_slip{};
  Wheels4 load{};
  Wheels4 dy{};
  Wheels4 mz{};
  Wheels4 tyre_dirty_level{};
  Wheels4 camber_rad{};
  Wheels4 tyre_radius{};
  Wheels4 tyre_loaded_radius{};
  Wheels4 suspension_height{};
  float car_position_normalized = 0;
  float car_slope = 0;
  std::array<float, 3> car_coordinates{};
  bool operator==(const RtCarInfo& other) const {
    return std::memcmp(this, &other, sizeof(RtCarInfo)) == 0;
  }
};
// Every byte belongs to a member: no padding of the compiler's takes part in the comparison.
static_assert(sizeof(RtCarInfo) == car_info_size);
static_assert(std::is_trivially_copyable_v<RtCarInfo>);

using AcUdpMessage = std::variant<HandshakeResponse, RtCarInfo, RtLap>;

// A text field: 50 UTF-16LE units, cut at the first "%" (a NUL unit stays in the text); unpaired
// surrogates become U+FFFD.
std::string decode_text(std::span<const std::byte, 100> field);

// Tells the record apart by the datagram's size alone; none for any other size.
std::optional<AcUdpMessage> decode_datagram(std::span<const std::byte> datagram);

// Debug forms for log lines.
std::string debug_text(const HandshakeResponse& response);
std::string debug_text(const RtLap& lap);

}  // namespace gaugelet::ac_udp
