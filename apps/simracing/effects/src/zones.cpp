#include "effects/zones.hpp"

#include <fmt/format.h>

#include <utility>

namespace effects {
namespace {

struct ZoneInfo {
  std::string_view name;
  std::string_view debug_name;
  bool backrest;
  // Channel on the 8-channel seat, the 4-channel seat and the 2-channel debug device.
  std::array<std::uint16_t, 3> channels;
};

constexpr std::array<ZoneInfo, 8> zone_table{{
    {"seatFrontLeft", "SeatFrontLeft", false, {0, 3, 0}},
    {"seatFrontRight", "SeatFrontRight", false, {1, 3, 0}},
    {"backrestBottomLeft", "BackrestBottomLeft", true, {2, 2, 1}},
    {"backrestBottomRight", "BackrestBottomRight", true, {3, 2, 1}},
    {"backrestMiddleLeft", "BackrestMiddleLeft", true, {6, 0, 1}},
    {"backrestMiddleRight", "BackrestMiddleRight", true, {7, 1, 1}},
    {"seatMiddleLeft", "SeatMiddleLeft", false, {4, 0, 0}},
    {"seatMiddleRight", "SeatMiddleRight", false, {5, 1, 0}},
}};

const ZoneInfo& info(SeatZone zone) { return zone_table.at(std::to_underlying(zone)); }

}  // namespace

std::string_view zone_name(SeatZone zone) { return info(zone).name; }

std::string_view debug_name(SeatZone zone) { return info(zone).debug_name; }

std::expected<SeatZone, std::string> parse_seat_zone(std::string_view name) {
  for (const SeatZone zone : all_seat_zones) {
    if (zone_name(zone) == name) return zone;
  }
  return std::unexpected(fmt::format("Invalid Zone Name {}", name));
}

bool is_backrest(SeatZone zone) { return info(zone).backrest; }

std::uint16_t zone_channel(SeatKind kind, SeatZone zone) {
  return info(zone).channels.at(std::to_underlying(kind));
}

}  // namespace effects
