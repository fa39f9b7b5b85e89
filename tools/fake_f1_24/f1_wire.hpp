#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gaugelet/f1_24_packets.hpp"
#include "telemetry/car_state.hpp"

namespace fake_f1_24 {

inline constexpr std::size_t car_count = 22;

struct Frame {
  std::uint32_t number = 0;
  float session_time = 0;
  std::uint8_t player_car_index = 0;
};

// The game's packets, little-endian: car telemetry (id 6) with the player's record at its index
// among 22 cars, and extended motion (id 13) for the player's car.
std::vector<std::byte> car_telemetry_packet(const gaugelet::f1_24::CarTelemetryData& player,
                                            const Frame& frame);
std::vector<std::byte> motion_ex_packet(const gaugelet::f1_24::MotionExData& player,
                                        const Frame& frame);

// What the game would send for a car state: the fields the conversion reads, on surface 0.
gaugelet::f1_24::F124State state_from_car_state(const telemetry::CarState& state);

// A state that never changes; the integration tests check its conversion field by field.
gaugelet::f1_24::F124State steady_state();

}  // namespace fake_f1_24
