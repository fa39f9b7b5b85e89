#pragma once

#include <string_view>

#include "telemetry/source.hpp"

namespace telemetry {

// The text of a line without its line end, for log lines.
std::string_view without_line_end(std::string_view line);

// True for a car-state line that holds null where a number belongs: the recorder writes a value
// that is not a finite number so, and no reader takes it back.
bool has_non_finite_value(std::string_view line);

// The longest a replayed sample is held back. Within a recorded session no sample follows the
// previous one by much more than the read loop's 1 s fetch time-out (a longer silence ends the
// session), so a longer interval is no real gap: a damaged or hand-made line, which must not
// freeze the replay.
inline constexpr Clock::duration longest_replay_pace = std::chrono::seconds(2);

// How long to hold a replayed sample back: its recorded interval, in whole microseconds (negative
// or not a number: none; at most `longest_replay_pace`).
Clock::duration replay_pace(double ms_since_last_update);

}  // namespace telemetry
