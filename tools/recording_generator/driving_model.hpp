#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace recording_generator {

// Standard gravity, m/s² per g.
inline constexpr double kGravity = 9.81;

// One wheel of one sample, in the units the game reports.
struct WheelSample {
  double slip = 0;
  double slip_angle = 0;
  double suspension_travel = 0;  // metres
};

// One sample of the simulated drive. Wheels in the order front left, front right, rear left,
// rear right.
struct DriveSample {
  double ms_since_last_update = 0;
  std::uint64_t ms_since_epoch = 0;
  std::uint32_t lap = 0;
  double speed_kph = 0;
  int gear = 0;  // 0 neutral, 1 first, ...
  int rpm = 0;
  double abs_activity = 0;  // how hard the anti-lock brakes work; ranked to set the flag
  bool abs = false;
  double heading_degrees = 0;
  double yaw_delta = 0;
  std::array<double, 3> velocity{};  // m/s
  std::array<WheelSample, 4> wheels{};
  std::array<double, 3> acceleration_g{};  // lateral, longitudinal, vertical
  double throttle = 0;
  double brake = 0;
  double steering_degrees = 0;
};

// One piece of a circuit: a straight (corner_speed_kph 0) or a corner taken at a fixed speed,
// turning left (direction -1) or right (+1).
struct TrackSegment {
  double length_m;
  double corner_speed_kph;
  int direction;
};

struct CarSetup {
  int first_gear;                    // lowest gear used once moving
  std::vector<double> gear_top_kph;  // speed at the rev limit, per gear from first_gear on
  int idle_rpm;
  int limit_rpm;
  double top_speed_kph;         // the car goes no faster
  double braking_ms2;           // deceleration in a braking zone
  bool neutral_during_upshift;  // the gearbox reports neutral for one sample per upshift
};

struct DriveSetup {
  std::uint32_t seed;
  std::size_t samples;
  double total_ms;  // sum of the samples' intervals
  std::uint64_t start_epoch_ms;
  std::vector<TrackSegment> track;
  CarSetup car;
  double start_position_m;  // where on the lap the drive starts
  double start_speed_kph;   // 0: from a standstill in neutral
  double standstill_ms;     // time in neutral before pulling away (from a standstill only)
  std::uint32_t start_lap;
  // When not 0, exactly this many samples, those where the brakes work hardest, carry the ABS
  // flag; otherwise the flag follows hard braking.
  std::size_t abs_samples = 0;
  // The first samples, read before the game had filled in lap, gear and engine speed.
  std::size_t stale_samples = 0;
};

// Simulates a car driving the track: a speed profile with braking zones before each corner,
// gears and engine speed from road speed, ABS activity under hard braking, suspension travel with
// road noise and kerb strikes at corner exits, and wheel slip from traction, braking, cornering
// and the odd slide. The same setup gives the same samples.
std::vector<DriveSample> simulate_drive(const DriveSetup& setup);

}  // namespace recording_generator
