/*
 * Maps each seat kind to its display name and channel count through a table indexed by the kind's
 * underlying value.
 */
#include "effects/seat.hpp"

#include <array>
#include <utility>

namespace effects {
namespace {

struct SeatKindInfo {
  std::string_view display_name;
  std::uint16_t channel_count;
};

constexpr std::array<SeatKindInfo, 3> seat_kinds{{
    {"Tarvel 8 Channel Seat", 8},
    {"Tarvel 4 Channel Seat", 4},
    {"HeadPhones", 2},
}};

// at throws std::out_of_range for any value past the third entry.
const SeatKindInfo& info(SeatKind kind) { return seat_kinds.at(std::to_underlying(kind)); }

}  // namespace

std::string_view display_name(SeatKind kind) { return info(kind).display_name; }

std::uint16_t channel_count(SeatKind kind) { return info(kind).channel_count; }

}  // namespace effects
