#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace effects {

// The kinds of seat the program can drive; each has a fixed number of output channels.
enum class SeatKind : std::uint8_t {
  EightChannelSeat = 0,
  FourChannelSeat = 1,
  HeadPhones = 2,
};

// The connected seat: its kind and the friendly name of the output device it plays on.
struct Seat {
  SeatKind kind = SeatKind::EightChannelSeat;
  std::string device_name;
  bool operator==(const Seat&) const = default;
};

// "Tarvel 8 Channel Seat", "Tarvel 4 Channel Seat", "HeadPhones".
std::string_view display_name(SeatKind kind);
// A seat displays as its kind; the device name is not part of it.
inline std::string_view display_name(const Seat& seat) { return display_name(seat.kind); }

// 8, 4 and 2.
std::uint16_t channel_count(SeatKind kind);

}  // namespace effects
