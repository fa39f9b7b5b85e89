#pragma once

#include <array>

#include "gaugelet/f1_24_packets.hpp"
#include "telemetry/car_state.hpp"

namespace telemetry {

// Suspension factor per stored surface type (0..11).
inline constexpr std::array<float, gaugelet::f1_24::surface_type_count> f1_24_surface_factor = {
    1.0f, 1.5f, 1.2f, 1.1f, 1.1f, 0.8f, 0.8f, 0.8f, 1.0f, 1.5f, 1.1f, 1.3f};

// One F1 24 snapshot as a car state. Lap, abs, heading, velocity, accelerations and clutch stay 0.
CarState f1_24_state_to_car_state(const gaugelet::f1_24::F124State& state,
                                  double ms_since_last_update, unsigned __int128 ms_since_epoch);

}  // namespace telemetry
