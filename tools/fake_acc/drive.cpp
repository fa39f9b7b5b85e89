/*
 * Builds the samples that the fake ACC game writes to its pages: a fixed steady sample, a standing
 * sample with only gear, rpm and car index, a 60-second scripted lap computed from elapsed time,
 * and samples turned back from a recorded drive. RecordingFeed::load fills the parallel vectors
 * times_ and samples_. at() wraps the requested time over the recording's length and returns the
 * sample in force at that moment. In these samples the page gear is the car's gear plus one.
 */
#include "drive.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "telemetry/car_state_json.hpp"
#include "telemetry/gzip_line_reader.hpp"
#include "telemetry/sources/acc_convert.hpp"

namespace fake_acc {

namespace {

constexpr double lap_seconds = 60;
constexpr float pi = 3.14159265f;

void set_wheels(gaugelet::acc::PhysicsSnapshot& p, float slip, float slip_angle, float travel) {
  for (std::size_t k = 0; k < 4; ++k) {
    // Even indices get a positive slip angle and odd ones a negative angle. Slip is scaled 1.0,
    // 1.1, 1.2 and 1.3, and travel grows by 0.002 per index.
    const float side = k % 2 == 0 ? 1.f : -1.f;
    p.wheels[k] = {slip * (1.f + 0.1f * static_cast<float>(k)), slip_angle * side,
                   travel + 0.002f * static_cast<float>(k)};
  }
}

}  // namespace

Sample steady_sample() {
  Sample s;
  auto& p = s.physics;
  p.gas = 0.6f;
  p.brake = 0.1f;
  p.gear = 4;
  p.rpm = 6000;
  p.steer_angle = 0.25f;
  p.speed_kmh = 150.f;
  p.velocity = {1.f, 2.f, 3.f};
  p.acc_g = {0.5f, -0.25f, 1.f};
  set_wheels(p, 0.1f, 2.f, 0.03f);
  p.heading = 30.f;
  p.abs = 0.f;
  p.clutch = 0.f;
  s.completed_laps = 2;
  s.car_index = 2;
  return s;
}

Sample standing_sample(std::int32_t rpm, std::int32_t car_index) {
  Sample s;
  // Page gear 1 is car gear 0 under the plus-one offset that load uses.
  s.physics.gear = 1;
  s.physics.rpm = rpm;
  s.car_index = car_index;
  return s;
}

Sample scripted_sample(double seconds) {
  const double in_lap = std::fmod(seconds, lap_seconds);
  const auto t = static_cast<float>(in_lap);
  Sample s;
  auto& p = s.physics;
  // For example, 130 s gives 2 completed laps and t = 10 s.
  s.completed_laps = static_cast<std::int32_t>(seconds / lap_seconds);
  s.car_index = 2;
  if (t < 25.f) {  // straight: full throttle
    // The phases join up: 60 → 235 kph by t = 25, braking down to 85 by t = 30, then a climb to
    // about 145 by the end of the lap.
    p.speed_kmh = 60.f + 7.f * t;
    p.gas = 1.f;
    p.acc_g = {0.f, 0.6f, 1.f};
  } else if (t < 30.f) {  // braking with ABS
    p.speed_kmh = 235.f - 30.f * (t - 25.f);
    p.brake = 0.9f;
    p.abs = std::fmod(t, 0.2f) < 0.1f ? 1.f : 0.f;
    p.acc_g = {0.f, -1.8f, 1.f};
  } else {  // corner and exit
    p.speed_kmh = 85.f + 2.f * (t - 30.f);
    p.gas = 0.5f;
    p.steer_angle = 0.3f * std::sin(pi * (t - 30.f) / 30.f);
    // Lateral g follows the steer, reaching 1.5 g at the peak steer of 0.3 at t = 45.
    p.acc_g = {1.5f * p.steer_angle / 0.3f, 0.2f, 1.f};
  }
  // This gives page gears 2..7, one car gear per 45 kph plus the page offset. For example, 150 kph
  // → 3 + 1 = 4 → page gear 5.
  p.gear = 1 + std::clamp(static_cast<std::int32_t>(p.speed_kmh / 45.f) + 1, 1, 6);
  const float gear_top = 45.f * static_cast<float>(p.gear - 1);
  // gear_top is at least 45, because the page gear is at least 2. At 150 kph in page gear 5,
  // gear_top is 180, the ratio is 0.833, and rpm is 3000 + 4166 = 7166.
  p.rpm = 3000 + static_cast<std::int32_t>(5000.f * std::clamp(p.speed_kmh / gear_top, 0.f, 1.f));
  // The heading turns 6° per second, from -180° at the start of a lap to about 174° at its end.
  p.heading = std::fmod(6.f * t, 360.f) - 180.f;
  // The speed in m/s is split between x and z by the heading, with y kept at 0.
  p.velocity = {p.speed_kmh / 3.6f * std::sin(p.heading * pi / 180.f), 0.f,
                p.speed_kmh / 3.6f * std::cos(p.heading * pi / 180.f)};
  // Slip rises with braking, and the slip angle follows the steer.
  set_wheels(p, 0.05f + 0.2f * p.brake, 3.f * p.steer_angle, 0.02f + 0.01f * std::sin(7.f * t));
  return s;
}

std::expected<RecordingFeed, std::string> RecordingFeed::load(const std::filesystem::path& path,
                                                              std::int32_t car_index) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::unexpected("cannot open " + path.string());
  telemetry::GzipLineReader reader(telemetry::file_input(telemetry::UniqueFile(file)));
  // The steering lock turns recorded degrees into the page's steer value. For example, 45° with a
  // lock of L becomes 45/L.
  const float lock = telemetry::acc_steering_lock(car_index).lock_degrees;

  RecordingFeed feed;
  std::string line;
  bool header = true;
  double time = 0;
  while (true) {
    auto read = reader.read_line(line);
    if (!read) return std::unexpected(path.string() + ": " + read.error());
    if (*read == 0) break;
    // The first line is skipped without being checked as session info.
    if (header) {
      header = false;
      continue;
    }
    auto state = telemetry::car_state_from_json(line);
    if (!state) return std::unexpected(path.string() + ": a line is not a car state");
    Sample s;
    auto& p = s.physics;
    p.gas = state->driver_input.throttle_position;
    p.brake = state->driver_input.brake_position;
    p.clutch = state->driver_input.clutch_position;
    // This is the inverse of the lock scaling: the page holds a fraction of the lock rather than
    // degrees.
    p.steer_angle = state->driver_input.steering_angle.degrees / lock;
    p.gear = state->gear.value_or(0) + 1;
    p.rpm = state->rpm;
    p.speed_kmh = state->speed_kph;
    p.velocity = {state->velocity_vector.x, state->velocity_vector.y, state->velocity_vector.z};
    p.acc_g = {state->acceleration_vector.lateral.g, state->acceleration_vector.longitudinal.g,
               state->acceleration_vector.vertical.g};
    const telemetry::WheelState* wheels[] = {&state->wheels.front_left, &state->wheels.front_right,
                                             &state->wheels.rear_left, &state->wheels.rear_right};
    for (std::size_t k = 0; k < 4; ++k) {
      p.wheels[k] = {wheels[k]->slip, wheels[k]->slip_angle, wheels[k]->suspension_travel};
    }
    p.heading = state->heading.degrees;
    p.abs = state->abs ? 1.f : 0.f;
    s.completed_laps = static_cast<std::int32_t>(state->lap);
    s.car_index = car_index;
    // Unlike the first-state rule elsewhere, the first state's own gap counts here too. Negative
    // gaps add nothing, and non-finite gaps add 0.
    time += std::isfinite(state->ms_since_last_update)
                ? std::max(state->ms_since_last_update, 0.0) / 1000
                : 0;
    feed.times_.push_back(time);
    feed.samples_.push_back(s);
  }
  // A file holding only its first line is refused, so at() can always read times_.back().
  if (feed.samples_.empty()) return std::unexpected(path.string() + ": no car states");
  return feed;
}

Sample RecordingFeed::at(double seconds) const {
  const double length = times_.back();
  const double t = length > 0 ? std::fmod(seconds, length) : 0;
  const auto next = std::upper_bound(times_.begin(), times_.end(), t);
  // If the first sample's time is above t (because its own gap was counted), upper_bound returns
  // begin, and the first sample is used instead of an index before it.
  const auto index =
      next == times_.begin() ? 0 : static_cast<std::size_t>(next - times_.begin() - 1);
  return samples_[index];
}

}  // namespace fake_acc
