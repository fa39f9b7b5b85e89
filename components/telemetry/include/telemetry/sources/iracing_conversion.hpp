#pragma once

#include "gaugelet/iracing_frame.hpp"
#include "telemetry/car_state.hpp"
#include "telemetry/sample_clock.hpp"

namespace telemetry {

// The car state of one iRacing frame, from its variables by name. A missing variable, or one of
// a type its field does not read, gives 0 (false for ABS, no gear).
CarState iracing_frame_to_car_state(const gaugelet::IRacingFrame& frame, const SampleTiming& time);

}  // namespace telemetry
