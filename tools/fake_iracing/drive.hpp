#pragma once

#include <string>
#include <vector>

#include "page_writer.hpp"
#include "telemetry/car_state.hpp"

namespace fake_iracing {

// The variables this fake game publishes, with the types the reader expects of them.
std::vector<VarSpec> published_variables();

// A small session-info document.
std::string session_info_text();

// A car lapping a 30 s circuit: acceleration through the gears, a braking zone with ABS, a
// corner with kerbs. `seconds` since the drive began.
Sample scripted_drive(double seconds);

// The same sample every time: values chosen so that their conversion is easy to check by hand.
Sample steady_drive();

// A recorded car state turned back into the variables that convert to it.
Sample sample_from_car_state(const telemetry::CarState& state);

}  // namespace fake_iracing
