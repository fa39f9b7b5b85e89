#pragma once

#include "gaugelet/ac_udp_messages.hpp"
#include "telemetry/car_state.hpp"

namespace telemetry {

// One Assetto Corsa car update as a car state. Heading, yaw delta and velocity stay 0.
CarState ac_car_info_to_car_state(const gaugelet::ac_udp::RtCarInfo& record,
                                  double ms_since_last_update, unsigned __int128 ms_since_epoch);

}  // namespace telemetry
