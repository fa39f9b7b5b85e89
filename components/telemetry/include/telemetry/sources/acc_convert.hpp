#pragma once

#include <cstdint>
#include <string_view>

#include "gaugelet/acc_pages.hpp"
#include "telemetry/car_state.hpp"

namespace telemetry {

// One row of the ACC steering-lock table: the car model the row stands for and its steering lock
// in degrees.
struct AccSteeringLock {
  std::string_view model;
  float lock_degrees;
};

// The row of the graphics page's `car_index`; unknown indexes take the row "Unknown", 360.
AccSteeringLock acc_steering_lock(std::int32_t car_index);

// A snapshot as a car state. `previous` is the car state of the source's previous sample (all
// zero for the first one of a session); its heading gives the yaw delta.
CarState acc_to_car_state(const gaugelet::acc::SimSnapshot& snapshot, const CarState& previous,
                          double ms_since_last_update, unsigned __int128 ms_since_epoch);

// As for ACC, but without driver input (throttle, brake, clutch and steering stay 0).
CarState ac_evo_to_car_state(const gaugelet::acc::SimSnapshot& snapshot, const CarState& previous,
                             double ms_since_last_update, unsigned __int128 ms_since_epoch);

}  // namespace telemetry
