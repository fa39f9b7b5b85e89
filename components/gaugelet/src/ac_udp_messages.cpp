/*
 * Decodes the game's UDP datagrams into handshake, car-info and lap records, and encodes requests
 * as three little-endian 32-bit fields. decode_datagram picks a decoder by the datagram's exact
 * size. Each decoder reads little-endian fields at fixed offsets. Text fields go through
 * decode_text, which turns up to 50 UTF-16 units, ended early by '%', into UTF-8. debug_text
 * formats handshake and lap records for logs, passing their strings through json::debug_quoted.
 */
#include "gaugelet/ac_udp_messages.hpp"

#include <fmt/format.h>

#include "json/quoted.hpp"
#include "udp_wire.hpp"

namespace gaugelet::ac_udp {
namespace {

using wire::read_le;
using wire::read_le_array;

// A text field holds 50 UTF-16 units and so takes 100 bytes; decode_text's span extent has to
// match this.
constexpr std::size_t text_units = 50;
constexpr std::size_t text_bytes = text_units * 2;

// Encodes one code point as UTF-8 in one to four bytes, e.g. 0xE9 becomes C3 A9 and 0x10000
// becomes F0 90 80 80. decode_text passes at most 0x10FFFF, the largest value a surrogate pair can
// form.
void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// Precondition: offset + 100 lies within the datagram, as first<100> on the subspan requires. The
// decoders run only after decode_datagram has matched their record's size.
std::string text_at(std::span<const std::byte> datagram, std::size_t offset) {
  return decode_text(datagram.subspan(offset).first<text_bytes>());
}

// Each text field takes 100 bytes, so the two integers follow at 200 and 204 and the track fields
// at 208 and 308.
HandshakeResponse decode_handshake(std::span<const std::byte> d) {
  return HandshakeResponse{
      .car_name = text_at(d, 0),
      .driver_name = text_at(d, 100),
      .identifier = read_le<std::int32_t>(d, 200),
      .version = read_le<std::int32_t>(d, 204),
      .track_name = text_at(d, 208),
      .track_config = text_at(d, 308),
  };
}

RtLap decode_lap(std::span<const std::byte> d) {
  return RtLap{
      .car_identifier_number = read_le<std::int32_t>(d, 0),
      .lap = read_le<std::int32_t>(d, 4),
      .driver_name = text_at(d, 8),
      .car_name = text_at(d, 108),
      .time = read_le<std::int32_t>(d, 208),
  };
}

RtCarInfo decode_car_info(std::span<const std::byte> d) {
  // Flags are single bytes at 20 to 25, and any nonzero byte is true; bytes 26 and 27 are not
  // read. Each wheels() read takes four floats (16 bytes), so the wheel arrays sit 16 bytes apart,
  // from 84 to 292.
  const auto flag = [&](std::size_t offset) { return read_le<std::uint8_t>(d, offset) != 0; };
  const auto wheels = [&](std::size_t offset) { return read_le_array<float, 4>(d, offset); };
  return RtCarInfo{
      .identifier = read_le<std::uint8_t>(d, 0),
      .size = read_le<std::int32_t>(d, 4),
      .speed_kmh = read_le<float>(d, 8),
      .speed_mph = read_le<float>(d, 12),
      .speed_ms = read_le<float>(d, 16),
      .is_abs_enabled = flag(20),
      .is_abs_in_action = flag(21),
      .is_tc_in_action = flag(22),
      .is_tc_enabled = flag(23),
      .is_in_pit = flag(24),
      .is_engine_limiter_on = flag(25),
      .acc_g_vertical = read_le<float>(d, 28),
      .acc_g_horizontal = read_le<float>(d, 32),
      .acc_g_frontal = read_le<float>(d, 36),
      .lap_time = read_le<std::int32_t>(d, 40),
      .last_lap = read_le<std::int32_t>(d, 44),
      .best_lap = read_le<std::int32_t>(d, 48),
      .lap_count = read_le<std::int32_t>(d, 52),
      .gas = read_le<float>(d, 56),
      .brake = read_le<float>(d, 60),
      .clutch = read_le<float>(d, 64),
      .engine_rpm = read_le<float>(d, 68),
      .steer = read_le<float>(d, 72),
      .gear = read_le<std::int32_t>(d, 76),
      .cg_height = read_le<float>(d, 80),
      .wheel_angular_speed = wheels(84),
      .slip_angle = wheels(100),
      .slip_angle_contact_patch = wheels(116),
      .slip_ratio = wheels(132),
      .tyre_slip = wheels(148),
      .nd_slip = wheels(164),
      .load = wheels(180),
      .dy = wheels(196),
      .mz = wheels(212),
      .tyre_dirty_level = wheels(228),
      .camber_rad = wheels(244),
      .tyre_radius = wheels(260),
      .tyre_loaded_radius = wheels(276),
      .suspension_height = wheels(292),
      .car_position_normalized = read_le<float>(d, 308),
      .car_slope = read_le<float>(d, 312),
      .car_coordinates = read_le_array<float, 3>(d, 316),
  };
}

}  // namespace

// Writes 0, 1 and the operation as 32-bit little-endian integers, byte by byte, so the result does
// not depend on the host's byte order. For example, the field 1 becomes 01 00 00 00 at bytes 4 to
// 7. Any bytes past the twelfth stay zero.
std::array<std::byte, request_size> encode_request(Operation operation) {
  const std::int32_t fields[3] = {0, 1, static_cast<std::int32_t>(operation)};
  std::array<std::byte, request_size> bytes{};
  for (std::size_t field = 0; field < 3; ++field) {
    const auto value = static_cast<std::uint32_t>(fields[field]);
    for (std::size_t i = 0; i < 4; ++i) {
      bytes[field * 4 + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
    }
  }
  return bytes;
}

std::string decode_text(std::span<const std::byte, 100> field) {
  std::string out;
  std::size_t count = 0;
  while (count < text_units && read_le<std::uint16_t>(field, count * 2) != u'%') ++count;
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t unit = read_le<std::uint16_t>(field, i * 2);
    // A high surrogate followed by a low one within the counted units forms one code point: D800
    // DC00 gives 0x10000 + (0 << 10) + 0 = 0x10000. A surrogate that pairs with nothing, such as a
    // high one that is the last counted unit, becomes U+FFFD.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
      const char16_t next = read_le<std::uint16_t>(field, (i + 1) * 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{next} - 0xDC00));
        ++i;
        continue;
      }
    }
    append_utf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? char32_t{0xFFFD} : char32_t{unit});
  }
  return out;
}

std::optional<AcUdpMessage> decode_datagram(std::span<const std::byte> datagram) {
  // Case labels have to differ, so the three sizes are distinct and each size maps to exactly one
  // record type. Every other size yields no message.
  switch (datagram.size()) {
    case handshake_response_size:
      return decode_handshake(datagram);
    case car_info_size:
      return decode_car_info(datagram);
    case lap_size:
      return decode_lap(datagram);
    default:
      return std::nullopt;
  }
}

// Braces are doubled to escape them in the fmt format string. String fields are quoted, while
// numbers are printed as they are.
std::string debug_text(const HandshakeResponse& r) {
  return fmt::format(
      "HandshakeResponse {{ car_name: {}, driver_name: {}, identifier: {}, version: {}, "
      "track_name: {}, track_config: {} }}",
      json::debug_quoted(r.car_name), json::debug_quoted(r.driver_name), r.identifier, r.version,
      json::debug_quoted(r.track_name), json::debug_quoted(r.track_config));
}

std::string debug_text(const RtLap& lap) {
  return fmt::format(
      "RtLap {{ car_identifier_number: {}, lap: {}, driver_name: {}, car_name: {}, time: {} }}",
      lap.car_identifier_number, lap.lap, json::debug_quoted(lap.driver_name),
      json::debug_quoted(lap.car_name), lap.time);
}

}  // namespace gaugelet::ac_udp
