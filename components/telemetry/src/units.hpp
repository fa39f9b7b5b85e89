#pragma once

#include "telemetry/car_state.hpp"

namespace telemetry {

// The unit conversions the games' converters share.
inline constexpr float radians_per_degree = 0.017453292f;
inline constexpr float standard_gravity = 9.81f;  // m/s² per g

inline Acceleration from_g(float g) { return Acceleration{.m_s_2 = g * standard_gravity, .g = g}; }

}  // namespace telemetry
