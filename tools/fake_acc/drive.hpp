#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "gaugelet/acc_pages.hpp"

namespace fake_acc {

// What the game shows at one moment, without the pages' packet ids and status.
struct Sample {
  gaugelet::acc::PhysicsSnapshot physics;
  std::int32_t completed_laps = 0;
  std::int32_t car_index = 0;
};

// A drive that holds every value still: the integration tests check its conversion field by
// field. Car 2 has a steering lock of 240 degrees.
Sample steady_sample();

// The car standing in neutral with every value at rest but the engine speed, as the step mode
// shows it.
Sample standing_sample(std::int32_t rpm, std::int32_t car_index);

// A scripted lap of 60 s, repeated: accelerate through the gears, brake with ABS into a corner,
// steer through it, and start again one lap further.
Sample scripted_sample(double seconds);

// A recorded session (gzip-compressed JSON lines: the session line, then one car state per line)
// turned back into what the game showed, played at its own timing and repeated.
class RecordingFeed {
 public:
  static std::expected<RecordingFeed, std::string> load(const std::filesystem::path& path,
                                                        std::int32_t car_index);
  Sample at(double seconds) const;

 private:
  std::vector<double> times_;  // seconds from the start of the recording
  std::vector<Sample> samples_;
};

}  // namespace fake_acc
