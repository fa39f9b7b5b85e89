#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "effects/seat.hpp"

namespace effects {

// The eight transducer zones of the seat. The numeric order is fixed: sets, presets and the
// channel maps all rely on it.
enum class SeatZone : std::uint8_t {
  SeatFrontLeft = 0,
  SeatFrontRight = 1,
  BackrestBottomLeft = 2,
  BackrestBottomRight = 3,
  BackrestMiddleLeft = 4,
  BackrestMiddleRight = 5,
  SeatMiddleLeft = 6,
  SeatMiddleRight = 7,
};

inline constexpr std::array<SeatZone, 8> all_seat_zones{
    SeatZone::SeatFrontLeft,       SeatZone::SeatFrontRight,     SeatZone::BackrestBottomLeft,
    SeatZone::BackrestBottomRight, SeatZone::BackrestMiddleLeft, SeatZone::BackrestMiddleRight,
    SeatZone::SeatMiddleLeft,      SeatZone::SeatMiddleRight,
};

// The zone's name in presets, in the UI and in display form: "seatFrontLeft", ...
std::string_view zone_name(SeatZone zone);
// The variant name used in log lines: "SeatFrontLeft", ...
std::string_view debug_name(SeatZone zone);

// Reads a zone name. Only the exact names of `zone_name` are accepted (case counts, nothing is
// trimmed); anything else fails with "Invalid Zone Name <text>", the text escaped and cut (it comes
// from the page or a preset file).
std::expected<SeatZone, std::string> parse_seat_zone(std::string_view name);

// The four backrest zones take the backrest gain, the four seat zones the seat gain.
constexpr bool is_backrest(SeatZone zone) {
  return zone >= SeatZone::BackrestBottomLeft && zone <= SeatZone::BackrestMiddleRight;
}

namespace detail {
// Rows by seat kind (8-channel, 4-channel, 2-channel debug device), columns by zone.
inline constexpr std::uint16_t zone_channels[3][8] = {
    {0, 1, 2, 3, 6, 7, 4, 5},
    {3, 3, 2, 2, 0, 1, 0, 1},
    {0, 0, 1, 1, 1, 1, 0, 0},
};
}  // namespace detail

// The output channel that drives `zone` on a seat of `kind`. Always below channel_count(kind).
// Inline: the audio thread looks it up for every zone of every effect in every frame.
constexpr std::uint16_t zone_channel(SeatKind kind, SeatZone zone) {
  return detail::zone_channels[static_cast<std::size_t>(kind)][static_cast<std::size_t>(zone)];
}

// One entry of an effect's zone list: the zone and its share of the effect.
struct ZoneAmplitude {
  SeatZone zone = SeatZone::SeatFrontLeft;
  float amplitude = 0.0F;
  bool operator==(const ZoneAmplitude&) const = default;
};

// An effect's zones in their stored order; a zone may appear more than once.
using ZoneList = std::vector<ZoneAmplitude>;

}  // namespace effects
