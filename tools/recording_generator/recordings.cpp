/*
 * Builds the built-in recordings from two simulated drives. The game drive becomes full car states
 * in compact lines. The demonstration drive is simulated once and projected five times; each
 * projection keeps only the quantities of one effect on the same timeline. recording_text then
 * writes a session header and one JSON line per state, and the spaced style adds blanks and CR LF.
 * Fixed setups give fixed samples, so the output repeats from run to run.
 */
#include "recordings.hpp"

#include "driving_model.hpp"
#include "telemetry/car_state_json.hpp"

namespace recording_generator {
namespace {

using telemetry::CarState;

// Pi over 180 as a float; degrees() stores each angle both in radians and in degrees.
constexpr float kDegreesToRadians = 0.017453292f;

// A lap with a long straight for top speed, a hairpin and fast sweepers.
DriveSetup demonstration_drive() {
  // 79100 ms over 5208 samples averages about 15.19 ms per sample; the ten segments make a 3560 m
  // lap, started from a standstill at its line.
  return DriveSetup{
      .seed = 20240501,
      .samples = 5208,
      .total_ms = 79100,
      .start_epoch_ms = 1714569600000,
      .track = {{900, 0, 0},
                {120, 90, 1},
                {350, 0, 0},
                {200, 140, -1},
                {500, 0, 0},
                {90, 65, 1},
                {600, 0, 0},
                {150, 110, -1},
                {400, 0, 0},
                {250, 160, 1}},
      .car = {.first_gear = 1,
              .gear_top_kph = {62, 98, 134, 172, 236},
              .idle_rpm = 1730,
              .limit_rpm = 8607,
              .top_speed_kph = 214.4,
              .braking_ms2 = 13,
              .neutral_during_upshift = false},
      .start_position_m = 0,
      .start_speed_kph = 0,
      .standstill_ms = 500,
      .start_lap = 0,
  };
}

// A stint in the middle of a race: third to fifth gear, across the line from lap 10 to 11.
DriveSetup game_drive() {
  // The ten segments make a 3840 m lap, and the drive starts 840 m before the line, so it crosses
  // from lap 10 into lap 11. The three gear_top_kph entries cover gears 3 to 5. Exactly 2604 of
  // the 3348 samples carry the ABS flag.
  return DriveSetup{
      .seed = 1311,
      .samples = 3348,
      .total_ms = 51300,
      .start_epoch_ms = 1714570500000,
      .track = {{1100, 0, 0},
                {110, 75, -1},
                {420, 0, 0},
                {260, 150, 1},
                {380, 0, 0},
                {180, 120, -1},
                {650, 0, 0},
                {140, 95, 1},
                {300, 0, 0},
                {300, 175, -1}},
      .car = {.first_gear = 3,
              .gear_top_kph = {150, 192, 252},
              .idle_rpm = 1703,
              .limit_rpm = 9273,
              .top_speed_kph = 240,
              .braking_ms2 = 14,
              .neutral_during_upshift = true},
      .start_position_m = 3000,
      .start_speed_kph = 160,
      .standstill_ms = 0,
      .start_lap = 10,
      .abs_samples = 2604,
      .stale_samples = 4,
  };
}

// Only the timeline; every quantity zero and the gear present.
CarState timeline(const DriveSample& sample) {
  // Every projection starts from this, so a recording that does not keep the gear reports 0.
  CarState state;
  state.ms_since_last_update = sample.ms_since_last_update;
  state.ms_since_epoch = sample.ms_since_epoch;
  state.gear = 0;
  return state;
}

void copy_wheels(const DriveSample& sample, CarState& state) {
  // Maps the DriveSample wheel order (front left, front right, rear left, rear right) onto the
  // named wheels by index.
  telemetry::WheelState* wheels[] = {&state.wheels.front_left, &state.wheels.front_right,
                                     &state.wheels.rear_left, &state.wheels.rear_right};
  for (std::size_t k = 0; k < 4; ++k) {
    wheels[k]->slip = static_cast<float>(sample.wheels[k].slip);
    wheels[k]->slip_angle = static_cast<float>(sample.wheels[k].slip_angle);
    wheels[k]->suspension_travel = static_cast<float>(sample.wheels[k].suspension_travel);
  }
}

// Returns metres per second squared first and g second, so 0.5 g gives {4.905, 0.5}.
telemetry::Acceleration acceleration(double g) {
  const auto value = static_cast<float>(g);
  return {value * static_cast<float>(kGravity), value};
}

// Returns radians first and degrees second, so 90 gives about {1.5708, 90}.
telemetry::Angle degrees(double value) {
  const auto as_float = static_cast<float>(value);
  return {as_float * kDegreesToRadians, as_float};
}

// Only the game recording uses this; it fills every quantity the drive model produces on top of
// the timeline.
CarState full_state(const DriveSample& sample) {
  CarState state = timeline(sample);
  state.lap = sample.lap;
  state.speed_kph = static_cast<float>(sample.speed_kph);
  state.rpm = sample.rpm;
  state.gear = sample.gear;
  state.abs = sample.abs;
  state.yaw_delta = static_cast<float>(sample.yaw_delta);
  state.heading = degrees(sample.heading_degrees);
  state.velocity_vector = {static_cast<float>(sample.velocity[0]),
                           static_cast<float>(sample.velocity[1]),
                           static_cast<float>(sample.velocity[2])};
  copy_wheels(sample, state);
  state.acceleration_vector = {acceleration(sample.acceleration_g[0]),
                               acceleration(sample.acceleration_g[1]),
                               acceleration(sample.acceleration_g[2])};
  state.driver_input = {static_cast<float>(sample.throttle), static_cast<float>(sample.brake),
                        degrees(sample.steering_degrees), 0.0f};
  return state;
}

// Each state starts from timeline(), and keep copies in just the quantities it wants; all
// projections use the spaced style.
template <typename Project>
Recording project(std::string file_name, const std::vector<DriveSample>& drive, Project keep) {
  Recording recording{std::move(file_name), LineStyle::Spaced, {}};
  recording.states.reserve(drive.size());
  for (const auto& sample : drive) {
    CarState state = timeline(sample);
    keep(sample, state);
    recording.states.push_back(state);
  }
  return recording;
}

// Puts a blank after every ':' and ','; car-state JSON has no strings that contain them.
std::string spaced(const std::string& compact) {
  std::string out;
  // This reserves a quarter extra as an estimate; the string still grows if more separators occur.
  out.reserve(compact.size() + compact.size() / 4);
  for (char c : compact) {
    out += c;
    if (c == ':' || c == ',') out += ' ';
  }
  return out;
}

}  // namespace

std::vector<Recording> builtin_recordings() {
  // Both drives are simulated once; the five demonstration recordings share one sample vector, and
  // so one timeline.
  const std::vector<DriveSample> demo = simulate_drive(demonstration_drive());
  const std::vector<DriveSample> game = simulate_drive(game_drive());

  Recording game_recording{"ACC Game.jsonl.gz", LineStyle::Compact, {}};
  for (const auto& sample : game) game_recording.states.push_back(full_state(sample));

  std::vector<Recording> recordings;
  // The push order sets the order of the returned list: ABS, game, Engine, Gearshift, Road Feel,
  // WheelSlip. ABS sets the flag true on every state, whatever the sample's own flag.
  recordings.push_back(project("ABS.jsonl.gz", demo, [](const DriveSample& s, CarState& state) {
    state.abs = true;
    state.speed_kph = static_cast<float>(s.speed_kph);
    copy_wheels(s, state);
  }));
  recordings.push_back(std::move(game_recording));
  recordings.push_back(project("Engine.jsonl.gz", demo,
                               [](const DriveSample& s, CarState& state) { state.rpm = s.rpm; }));
  recordings.push_back(project("Gearshift.jsonl.gz", demo,
                               [](const DriveSample& s, CarState& state) { state.gear = s.gear; }));
  recordings.push_back(
      project("Road Feel.jsonl.gz", demo,
              [](const DriveSample& s, CarState& state) { copy_wheels(s, state); }));
  recordings.push_back(
      project("WheelSlip.jsonl.gz", demo, [](const DriveSample& s, CarState& state) {
        state.speed_kph = static_cast<float>(s.speed_kph);
        copy_wheels(s, state);
      }));
  return recordings;
}

std::string recording_text(const Recording& recording) {
  const bool spaced_style = recording.style == LineStyle::Spaced;
  const std::string line_end = spaced_style ? "\r\n" : "\n";
  // The header line follows the same style and line ending as the state lines.
  const telemetry::SessionInfo session{telemetry::Game::AssettoCorsaCompetizione, 0};
  std::string text =
      (spaced_style ? spaced(telemetry::to_json(session)) : telemetry::to_json(session)) + line_end;
  std::string line;
  for (const auto& state : recording.states) {
    // append_json appends, so the line is cleared to reuse its buffer for each state.
    line.clear();
    telemetry::append_json(line, state);
    text += spaced_style ? spaced(line) : line;
    text += line_end;
  }
  return text;
}

}  // namespace recording_generator
