#pragma once

#include <optional>
#include <string>

#include "telemetry/car_state.hpp"
#include "telemetry/gzip_line_reader.hpp"

namespace fake_iracing {

// The car states of a recording file, looked up by the time since the recording began (the
// recorded gaps between samples set the pace).
class RecordingFeed {
 public:
  // Opens the recording and reads its session line; throws when it is not a recording.
  explicit RecordingFeed(const std::string& path);

  // The state recorded at `seconds`; nothing once the recording has ended. Times must not go
  // backwards from one call to the next.
  std::optional<telemetry::CarState> at(double seconds);

 private:
  std::optional<telemetry::CarState> read_state();

  std::string path_;
  telemetry::GzipLineReader reader_;
  std::string line_;
  std::optional<telemetry::CarState> current_;
  std::optional<telemetry::CarState> next_;
  double next_time_ = 0;
};

}  // namespace fake_iracing
