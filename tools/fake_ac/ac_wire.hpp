#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "gaugelet/ac_udp_messages.hpp"
#include "telemetry/car_state.hpp"

namespace fake_ac {

// The game's datagrams, little-endian, texts as 50 UTF-16 units padded with "%".
std::vector<std::byte> handshake_datagram(std::string_view car_name, std::string_view driver_name,
                                          std::string_view track_name,
                                          std::string_view track_config);
std::vector<std::byte> car_info_datagram(const gaugelet::ac_udp::RtCarInfo& record);

// The record that the game would send for a car state: the fields the conversion reads are set
// so that it gives that state back.
gaugelet::ac_udp::RtCarInfo car_info_from_state(const telemetry::CarState& state);

// A record whose converted fields never change; the integration tests check its conversion field
// by field. Successive records differ only in `car_position_normalized` (set by the caller).
gaugelet::ac_udp::RtCarInfo steady_car_info();

}  // namespace fake_ac
