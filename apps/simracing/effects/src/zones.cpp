/*
 * Maps each SeatZone to its preset name and its debug name through a single table indexed by the
 * enum's underlying value. Parsing walks all_seat_zones and compares against the preset names.
 */
#include "effects/zones.hpp"

#include <fmt/format.h>

#include <utility>

#include "json/quoted.hpp"

namespace effects {
namespace {

struct ZoneInfo {
  std::string_view name;
  std::string_view debug_name;
};

// The rows must follow SeatZone's underlying values, because info() indexes this table by them.
constexpr std::array<ZoneInfo, 8> zone_table{{
    {"seatFrontLeft", "SeatFrontLeft"},
    {"seatFrontRight", "SeatFrontRight"},
    {"backrestBottomLeft", "BackrestBottomLeft"},
    {"backrestBottomRight", "BackrestBottomRight"},
    {"backrestMiddleLeft", "BackrestMiddleLeft"},
    {"backrestMiddleRight", "BackrestMiddleRight"},
    {"seatMiddleLeft", "SeatMiddleLeft"},
    {"seatMiddleRight", "SeatMiddleRight"},
}};

const ZoneInfo& info(SeatZone zone) { return zone_table.at(std::to_underlying(zone)); }

}  // namespace

std::string_view zone_name(SeatZone zone) { return info(zone).name; }

std::string_view debug_name(SeatZone zone) { return info(zone).debug_name; }

// Matching is exact and case-sensitive, so "seatfrontleft" is refused. The error quotes the input
// through json::debug_excerpt.
std::expected<SeatZone, std::string> parse_seat_zone(std::string_view name) {
  for (const SeatZone zone : all_seat_zones) {
    if (zone_name(zone) == name) return zone;
  }
  return std::unexpected(fmt::format("Invalid Zone Name {}", json::debug_excerpt(name)));
}

}  // namespace effects
