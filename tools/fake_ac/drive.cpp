/*
 * Makes the car states that the fake game sends: a standing car with only the engine speed set, a
 * 60-second scripted lap computed purely from elapsed time, and a recording that is read once and
 * then replayed. RecordedDrive::load fills the parallel vectors times_ and states_. at() searches
 * those vectors, and it relies on load having refused any recording without car states.
 */
#include "drive.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "fake_common/line_end.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/gzip_line_reader.hpp"

namespace fake_udp {
namespace {

constexpr double lap_seconds = 60.0;
constexpr float g = 9.81f;
constexpr float radians_per_degree = 0.017453292f;

// Gives one value in both units, for example 0.4 g becomes {3.924 m/s², 0.4 g}.
telemetry::Acceleration acceleration(float in_g) { return {in_g * g, in_g}; }

}  // namespace

telemetry::CarState standing_car_state(std::int32_t rpm) {
  telemetry::CarState state;
  state.rpm = rpm;
  return state;
}

telemetry::CarState scripted_car_state(double seconds) {
  // For example, 125 s gives t = 5 s into the lap and lap 2 (whole laps done).
  const double t = std::fmod(seconds, lap_seconds);
  telemetry::CarState s;
  s.lap = static_cast<std::uint32_t>(seconds / lap_seconds);
  float speed = 0;
  float throttle = 0;
  float brake = 0;
  float steer = 0;  // degrees
  bool abs = false;
  if (t < 30) {  // accelerate
    // The phases join up: speed goes from 40 to 250 kph by t = 30, braking takes it down to 100 by
    // t = 36, and the exit reaches about 160 before the next lap starts again at 40.
    speed = static_cast<float>(40 + t * 7);
    throttle = 1.0f;
  } else if (t < 36) {  // brake into the corner
    speed = static_cast<float>(250 - (t - 30) * 25);
    brake = 0.9f;
    // ABS is on for the first 0.1 s of every 0.2 s.
    abs = std::fmod(t, 0.2) < 0.1;
  } else if (t < 50) {  // through the corner
    speed = 100;
    throttle = 0.5f;
    // Half a sine wave: 0° at t = 36, 60° at t = 43, and back to 0° at t = 50.
    steer = static_cast<float>(60 * std::sin((t - 36) / 14 * 3.14159265));
  } else {  // out of it
    speed = static_cast<float>(100 + (t - 50) * 6);
    throttle = 1.0f;
  }
  // One gear per 45 kph, clamped to 1..6: 100 kph gives gear 3 and 250 kph gives gear 6.
  const int gear = std::clamp(static_cast<int>(speed / 45) + 1, 1, 6);
  s.speed_kph = speed;
  s.gear = gear;
  // Within each 45 kph band, rpm climbs from 2000 to 7500. At 100 kph the remainder is 10, so rpm
  // is 2000 + 10/45·5500 = 3222.
  s.rpm = static_cast<std::int32_t>(2000 + std::fmod(speed, 45.0f) / 45 * 5500);
  s.abs = abs;
  const float lateral = steer / 60 * 1.8f;
  // Full steer gives 1.8 g lateral. Full throttle gives 0.4 g and braking at 0.9 gives -1.26 g
  // longitudinal.
  const float longitudinal = throttle * 0.4f - brake * 1.4f;
  const float vertical = static_cast<float>(0.05 * std::sin(seconds * 31));
  s.acceleration_vector = {acceleration(lateral), acceleration(longitudinal),
                           acceleration(vertical)};
  const float slip = abs ? 0.3f : 0.05f;
  const float slip_angle = std::fabs(steer) / 60 * 4;
  const float bump = static_cast<float>(0.02 + 0.01 * std::sin(seconds * 23));
  // The four wheels share one pattern, scaled by 1, 1.1, 0.9 and 0.8 in the order of the wheels
  // aggregate.
  s.wheels = {{slip, slip_angle, bump},
              {slip * 1.1f, slip_angle * 1.1f, bump * 1.1f},
              {slip * 0.9f, slip_angle * 0.9f, bump * 0.9f},
              {slip * 0.8f, slip_angle * 0.8f, bump * 0.8f}};
  // The steering angle is given in radians and in degrees. The fourth field is left at zero.
  s.driver_input = {throttle, brake, {steer * radians_per_degree, steer}, 0.0f};
  return s;
}

// The first line must parse as session info. A file that is missing, empty or has some other
// header is refused. Every later line must be a car state.
std::expected<RecordedDrive, std::string> RecordedDrive::load(const std::filesystem::path& path) {
  telemetry::UniqueFile file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::unexpected("cannot open " + path.string());
  telemetry::GzipLineReader reader(telemetry::file_input(std::move(file)));
  std::string line;
  const auto first = reader.read_line(line);
  if (!first || *first == 0 ||
      !telemetry::session_info_from_json(fake_common::without_line_end(line))) {
    return std::unexpected("not a recording: " + path.string());
  }
  RecordedDrive drive;
  double time = 0;
  while (true) {
    const auto read = reader.read_line(line);
    if (!read) return std::unexpected("cannot read " + path.string() + ": " + read.error());
    if (*read == 0) break;
    auto state = telemetry::car_state_from_json(fake_common::without_line_end(line));
    if (!state) return std::unexpected("bad car state in " + path.string());
    const double gap = state->ms_since_last_update;
    // The first state stays at time 0 whatever its gap. Later gaps that are non-finite or not
    // positive add nothing, so gaps of 500 and 250 ms give the times 0, 0.5 and 0.75.
    if (!drive.states_.empty() && std::isfinite(gap) && gap > 0) time += gap / 1000.0;
    drive.times_.push_back(time);
    drive.states_.push_back(std::move(*state));
  }
  // A header with no states is refused, so at() can always read times_.back().
  if (drive.states_.empty()) return std::unexpected("no car states in " + path.string());
  return drive;
}

const telemetry::CarState& RecordedDrive::at(double seconds) const {
  const double length = times_.back();
  // Playback repeats over the recording's length. If every time is 0, t stays 0 and upper_bound
  // goes past them all, which picks the last state.
  const double t = length > 0 ? std::fmod(seconds, length) : 0;
  const auto after = std::upper_bound(times_.begin(), times_.end(), t);
  // The state shown is the last one whose time is at or before t. With times 0, 0.5 and 0.75, t =
  // 1.3 wraps to 0.55, upper_bound lands on index 2, and state 1 is returned.
  return states_[static_cast<std::size_t>(std::distance(times_.begin(), after)) - 1];
}

}  // namespace fake_udp
