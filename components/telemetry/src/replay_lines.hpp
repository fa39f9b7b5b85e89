#pragma once

#include <string_view>

#include "telemetry/source.hpp"

namespace telemetry {

// The text of a line without its line end, for log lines.
std::string_view without_line_end(std::string_view line);

// True for a car-state line that holds null where a number belongs: the recorder writes a value
// that is not a finite number so, and no reader takes it back.
bool has_non_finite_value(std::string_view line);

// How long to hold a replayed sample back: its recorded interval, in whole microseconds (negative
// or not a number: none; at most half the clock's range, so that it can be added to the
// present time).
Clock::duration replay_pace(double ms_since_last_update);

}  // namespace telemetry
