#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "telemetry/car_state.hpp"

namespace fake_udp {

// The car standing in neutral with every value at rest but the engine speed, as the step mode
// shows it.
telemetry::CarState standing_car_state(std::int32_t rpm);

// A scripted lap of 60 s, repeated: accelerate through the gears, brake with ABS into a corner,
// steer through it, and start again one lap further.
telemetry::CarState scripted_car_state(double seconds);

// The car states of a recording (gzip-compressed JSON lines: the session line, then one car state
// per line), played at the recorded pace and repeated.
class RecordedDrive {
 public:
  static std::expected<RecordedDrive, std::string> load(const std::filesystem::path& path);
  const telemetry::CarState& at(double seconds) const;

 private:
  std::vector<double> times_;  // seconds from the start of the recording
  std::vector<telemetry::CarState> states_;
};

}  // namespace fake_udp
