#pragma once

#include <string>
#include <vector>

#include "telemetry/car_state.hpp"

namespace recording_generator {

// How the lines of a recording are written.
enum class LineStyle {
  Compact,  // {"a":1,"b":2} ended by LF, as the recorder writes
  Spaced,   // {"a": 1, "b": 2} ended by CR LF
};

struct Recording {
  std::string file_name;  // also the name stored in the gzip header
  LineStyle style;
  std::vector<telemetry::CarState> states;
};

// The six built-in recordings: one drive in a game session and one demonstration drive whose
// quantities are split over five recordings, one per effect, on one shared timeline.
std::vector<Recording> builtin_recordings();

// The recording's text: the session header line, then one line per car state.
std::string recording_text(const Recording& recording);

}  // namespace recording_generator
