/*
 * Simulates a car lapping a track of straight and corner segments and turns the drive into
 * telemetry samples. Drive::run first draws the sample intervals from Random, then calls step once
 * per interval: advance moves the car, shift picks gear and rpm, schedule_ripples starts kerb
 * strikes, bumps and rear slides, and fill_wheels turns them into slip and suspension travel.
 * Track answers which segment holds a position and how fast the car may go there. Every random
 * number comes from the one mt19937 seeded by the setup, drawn in a fixed order, so a seed gives
 * the same drive on every run.
 */
#include "driving_model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>

namespace recording_generator {
namespace {

constexpr double kCornerGrip = 1.8;  // lateral g at a corner's speed
constexpr double kWheelbase = 2.6;   // metres
constexpr double kSteeringRatio = 13.0;
constexpr double kLaunchAcceleration = 9.0;  // m/s² from a standstill

// Uniform and bell-shaped numbers from the engine's raw output only, so that the samples do not
// depend on a library's distribution algorithms.
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  // The engine yields 32-bit values, so dividing by 2^32 gives a number in [0, 1) that never
  // reaches 1.
  double uniform() { return engine_() / 4294967296.0; }
  double uniform(double low, double high) { return low + (high - low) * uniform(); }
  bool chance(double probability) { return uniform() < probability; }
  // Mean 0, standard deviation 1, bounded by ±2√3.
  double bell() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * std::sqrt(3.0); }

 private:
  std::mt19937 engine_;
};

// A decaying oscillation of suspension travel on some wheels: a bump or a kerb strike.
struct Ripple {
  std::array<bool, 4> wheels;
  double start_s;
  double duration_s;
  double amplitude_m;
  double frequency_hz;

  // The sine fades linearly to zero over the duration: with amplitude 0.01 and duration 0.4 s, the
  // envelope at age 0.2 s is 0.01 × 0.5. Outside the ripple's time the travel is 0.
  double at(double time_s) const {
    const double age = time_s - start_s;
    if (age < 0 || age > duration_s) return 0;
    return amplitude_m * std::sin(2 * std::numbers::pi * frequency_hz * age) *
           (1 - age / duration_s);
  }
};

// A rear-wheel slide: slip rises and falls over its duration.
struct Slide {
  double start_s;
  double duration_s;
  double peak;

  // Half a sine: zero at the start and end, `peak` at the midpoint.
  double at(double time_s) const {
    const double age = time_s - start_s;
    if (age < 0 || age > duration_s) return 0;
    return peak * std::sin(std::numbers::pi * age / duration_s);
  }
};

// Each raw interval is near 1 (±6%), and one in a hundred is stretched by 1.7. They are then
// rescaled so that they add up to setup.total_ms. `samples` must be at least one, since raw.back()
// is written.
std::vector<double> intervals_ms(const DriveSetup& setup, Random& random) {
  std::vector<double> raw(setup.samples);
  for (double& interval : raw) {
    interval = 1.0 + 0.12 * (random.uniform() - 0.5);
    if (random.chance(0.01)) interval *= 1.7;  // a late frame now and then
  }
  double raw_sum = 0;
  for (double interval : raw) raw_sum += interval;
  // Whole microseconds, the last interval taking up the rounding so the total is exact.
  double sum = 0;
  for (std::size_t i = 0; i + 1 < raw.size(); ++i) {
    // Example: total_ms 1000 and three equal raw intervals give 333.333 and 333.333, then the last
    // is 1000 − 666.666 = 333.334.
    raw[i] = std::round(raw[i] / raw_sum * setup.total_ms * 1000.0) / 1000.0;
    sum += raw[i];
  }
  raw.back() = std::round((setup.total_ms - sum) * 1000.0) / 1000.0;
  return raw;
}

class Track {
 public:
  // starts_ holds each segment's distance from the track's start, in order, and length_ ends as
  // the lap length.
  explicit Track(const std::vector<TrackSegment>& segments) : segments_(segments) {
    for (const auto& segment : segments_) {
      starts_.push_back(length_);
      length_ += segment.length_m;
    }
  }

  double length() const { return length_; }

  std::size_t segment_at(double position) const {
    // upper_bound finds the first segment starting after `position`; the one before it holds the
    // position. With starts 0, 100 and 250, position 120 lands on index 1. This relies on the
    // first start being 0 and on position being at least 0.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    return static_cast<std::size_t>(after - starts_.begin()) - 1;
  }

  const TrackSegment& segment(std::size_t index) const { return segments_[index]; }

  // The highest speed (m/s) from which the car can still brake down to every corner ahead.
  double speed_limit(double position, double braking_ms2) const {
    // Segments with no corner speed are skipped, so a track without corners gives infinity, and
    // advance's min with top speed bounds it. Inside a corner, the corner's own speed applies. For
    // a corner ahead, v² = c² + 2·a·d, with the distance wrapping forward over the lap line.
    // Example: a 72 kph (20 m/s) corner 100 m ahead with 10 m/s² braking allows √(400 + 2000) ≈ 49
    // m/s.
    double limit = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < segments_.size(); ++i) {
      if (segments_[i].corner_speed_kph <= 0) continue;
      const double corner = segments_[i].corner_speed_kph / 3.6;
      const double start = starts_[i];
      if (position >= start && position < start + segments_[i].length_m) {
        limit = std::min(limit, corner);
        continue;
      }
      double distance = start - position;
      if (distance < 0) distance += length_;
      limit = std::min(limit, std::sqrt(corner * corner + 2 * braking_ms2 * distance));
    }
    return limit;
  }

 private:
  std::vector<TrackSegment> segments_;
  std::vector<double> starts_;
  double length_ = 0;
};

double corner_radius(const TrackSegment& segment) {
  // The radius at which the corner's speed gives kCornerGrip lateral g: r = v² / (1.8·kGravity).
  const double speed = segment.corner_speed_kph / 3.6;
  return speed * speed / (kCornerGrip * kGravity);
}

double wrap_degrees(double degrees) {
  while (degrees > 180) degrees -= 360;
  while (degrees <= -180) degrees += 360;
  return degrees;
}

void mark_hardest_abs(std::vector<DriveSample>& samples, std::size_t count) {
  // Replaces the per-step ABS flags: only the `count` samples with the highest activity are
  // marked. `count` must not exceed the number of samples, or at() throws. Equal activities at the
  // threshold would mark more samples than asked, so that case throws instead.
  std::vector<double> activity;
  for (const auto& sample : samples) activity.push_back(sample.abs_activity);
  std::sort(activity.begin(), activity.end(), std::greater<>());
  const double threshold = activity.at(count - 1);
  std::size_t marked = 0;
  for (auto& sample : samples) {
    sample.abs = sample.abs_activity >= threshold;
    marked += sample.abs ? 1 : 0;
  }
  if (marked != count) throw std::runtime_error("ABS activity has ties at the threshold");
}

class Drive {
 public:
  // Only references to the setup and its car are kept, so the setup must outlive the Drive.
  explicit Drive(const DriveSetup& setup)
      : setup_(setup), car_(setup.car), track_(setup.track), random_(setup.seed) {}

  std::vector<DriveSample> run() {
    // The intervals are drawn before any step, so they use the first numbers of the seeded engine.
    const std::vector<double> intervals = intervals_ms(setup_, random_);
    position_ = setup_.start_position_m;
    speed_ = setup_.start_speed_kph / 3.6;
    lap_ = setup_.start_lap;
    // A car that starts rolling begins in the gear that suits its speed; a standing car stays in
    // neutral (−1) until shift first moves it.
    gear_index_ = speed_ > 0 ? gear_for_speed(setup_.start_speed_kph) : -1;
    segment_ = track_.segment_at(position_);
    double elapsed_ms = 0;
    std::vector<DriveSample> samples;
    samples.reserve(intervals.size());
    for (double interval : intervals) {
      elapsed_ms += interval;
      DriveSample sample = step(interval / 1000.0);
      sample.ms_since_last_update = interval;
      // The epoch timestamp truncates the accumulated fractional milliseconds.
      sample.ms_since_epoch = setup_.start_epoch_ms + static_cast<std::uint64_t>(elapsed_ms);
      samples.push_back(sample);
    }
    if (setup_.abs_samples > 0) mark_hardest_abs(samples, setup_.abs_samples);
    // The first stale_samples samples are overwritten after the ABS marking, showing lap 0,
    // neutral and idle rpm.
    for (std::size_t i = 0; i < std::min(setup_.stale_samples, samples.size()); ++i) {
      samples[i].lap = 0;
      samples[i].gear = 0;
      samples[i].rpm = car_.idle_rpm;
    }
    return samples;
  }

 private:
  int gear_for_speed(double kph) const {
    // First gear whose top speed is comfortably above kph: with tops 100 and 150 kph, 96 kph is
    // not below 95, so gear index 1 is chosen. Past every gear's top, the last gear is used.
    for (std::size_t i = 0; i < car_.gear_top_kph.size(); ++i) {
      if (kph < 0.95 * car_.gear_top_kph[i]) return static_cast<int>(i);
    }
    return static_cast<int>(car_.gear_top_kph.size()) - 1;
  }

  DriveSample step(double dt) {
    time_ += dt;
    DriveSample sample;
    const double old_speed = speed_;
    // Standing only applies when the drive starts from rest, until standstill_ms has elapsed.
    const bool standing = setup_.start_speed_kph <= 0 && time_ * 1000.0 < setup_.standstill_ms;
    if (!standing) advance(dt);
    const double kph = speed_ * 3.6;
    const TrackSegment& segment = track_.segment(segment_);
    const bool cornering = segment.corner_speed_kph > 0;
    const double radius = cornering ? corner_radius(segment) : 0;

    sample.lap = lap_;
    sample.speed_kph = kph;
    shift(standing, kph, sample);

    // Longitudinal g comes from this step's change in speed; below −0.3 g it counts as braking.
    const double longitudinal = (speed_ - old_speed) / dt / kGravity;
    const bool braking = longitudinal < -0.3;
    // Brake pressure is the deceleration as a share of the car's full braking, plus noise, kept
    // within 0 to 1.
    sample.brake =
        braking ? std::clamp(-longitudinal * kGravity / car_.braking_ms2 + 0.05 * random_.bell(),
                             0.0, 1.0)
                : 0.0;
    sample.throttle = standing || braking ? 0.0
                      : cornering         ? std::clamp(0.55 + 0.1 * random_.bell(), 0.0, 1.0)
                                          : 1.0;
    const double lateral = cornering ? segment.direction * speed_ * speed_ / (radius * kGravity) +
                                           0.04 * random_.bell()
                                     : 0.02 * random_.bell();
    const double yaw_rate_degrees =
        cornering ? segment.direction * speed_ / radius * 180 / std::numbers::pi : 0;
    const double previous_heading = heading_;
    heading_ = wrap_degrees(heading_ + yaw_rate_degrees * dt);
    double yaw_delta = std::abs(heading_) - std::abs(previous_heading);
    if (yaw_delta > 180) yaw_delta -= 180;
    sample.heading_degrees = heading_;
    sample.yaw_delta = yaw_delta;
    const double heading_radians = heading_ * std::numbers::pi / 180;
    sample.velocity = {speed_ * std::cos(heading_radians), 0.05 * random_.bell(),
                       speed_ * std::sin(heading_radians)};
    sample.steering_degrees = cornering ? segment.direction * std::atan(kWheelbase / radius) * 180 /
                                                  std::numbers::pi * kSteeringRatio +
                                              2 * random_.bell()
                                        : 0.8 * random_.bell();

    // Activity exceeds 0.5 only under braking with more than 0.6 brake. Otherwise it stays below
    // 0.45, so the per-step flag is set only under hard braking.
    sample.abs_activity =
        braking && sample.brake > 0.6
            ? 0.5 + sample.brake * random_.uniform(0.6, 1.0) * speed_ / (car_.top_speed_kph / 3.6)
            : 0.45 * random_.uniform();
    sample.abs = sample.abs_activity > 0.5;

    const double vertical_kerb = schedule_ripples(cornering, standing);
    sample.acceleration_g = {lateral, longitudinal, 0.03 * random_.bell() + vertical_kerb};
    fill_wheels(sample, lateral, longitudinal, standing);
    return sample;
  }

  void advance(double dt) {
    const double top = car_.top_speed_kph / 3.6;
    // The drive force tapers from 9 m/s² at rest to a quarter of that at top speed.
    const double push = kLaunchAcceleration * (1 - 0.75 * speed_ / top);
    // The braking limit is checked at the point the car would reach after this step, wrapped over
    // the lap line.
    const double ahead = std::fmod(position_ + speed_ * dt, track_.length());
    const double next =
        std::min({speed_ + push * dt, track_.speed_limit(ahead, car_.braking_ms2), top});
    // Position advances by the average of the old and new speeds.
    position_ += (speed_ + next) / 2 * dt;
    speed_ = next;
    if (position_ >= track_.length()) {
      position_ -= track_.length();
      ++lap_;
    }
    const std::size_t segment = track_.segment_at(position_);
    // Entry and exit flags are set here and consumed by schedule_ripples later in the same step.
    if (segment != segment_) {
      corner_exit_ = track_.segment(segment_).corner_speed_kph > 0;
      corner_entry_ = track_.segment(segment).corner_speed_kph > 0;
      segment_ = segment;
    }
  }

  void shift(bool standing, double kph, DriveSample& sample) {
    const int last = static_cast<int>(car_.gear_top_kph.size()) - 1;
    if (standing) {
      sample.gear = 0;
      sample.rpm = car_.idle_rpm;
      return;
    }
    if (gear_index_ < 0) gear_index_ = 0;
    // An upshift decided on the previous sample takes effect now. When the car shifts through
    // neutral, this one sample shows gear 0 at 80% of the limit rpm.
    if (upshift_pending_) {
      upshift_pending_ = false;
      ++gear_index_;
      if (car_.neutral_during_upshift) {
        sample.gear = 0;
        sample.rpm = static_cast<int>(0.8 * car_.limit_rpm);
        return;
      }
    }
    while (gear_index_ > 0 && kph < 0.8 * car_.gear_top_kph[gear_index_ - 1]) --gear_index_;
    // Rpm scales with speed within the gear's range: 50 kph in a gear topping out at 100 kph with
    // an 8000 limit gives 4000, clamped to idle and the limit.
    const double raw = kph / car_.gear_top_kph[gear_index_] * car_.limit_rpm;
    sample.rpm = std::clamp(static_cast<int>(std::lround(raw)), car_.idle_rpm, car_.limit_rpm);
    // Reaching the limit schedules an upshift for the next sample, unless the car is already in
    // its last gear.
    if (raw >= car_.limit_rpm && gear_index_ < last) upshift_pending_ = true;
    sample.gear = car_.first_gear + gear_index_;
  }

  // Starts bumps and kerb strikes; answers the vertical acceleration that the kerbs add now.
  double schedule_ripples(bool cornering, bool standing) {
    // Side 0 is wheels 0 and 2, the left ones in fill_wheels' order. Left-turning corners
    // (negative direction) strike the kerb on that side.
    const int side = track_.segment(segment_).direction < 0 ? 0 : 1;  // inside wheel of a corner
    if (corner_entry_ && random_.chance(0.7)) {
      // The strike is placed at the segment's midpoint, reached at the current speed. The speed is
      // floored at 1 m/s so the time stays finite.
      const double apex = time_ + 0.5 * track_.segment(segment_).length_m / std::max(speed_, 1.0);
      ripples_.push_back({kerb_side(side), apex, random_.uniform(0.25, 0.5),
                          random_.uniform(0.006, 0.015), random_.uniform(13, 17)});
    }
    if (corner_exit_ && random_.chance(0.75)) {
      ripples_.push_back({kerb_side(1 - side), time_, random_.uniform(0.3, 0.6),
                          random_.uniform(0.008, 0.02), random_.uniform(13, 17)});
      if (random_.chance(0.4))
        slides_.push_back({time_, random_.uniform(0.4, 1.2), random_.uniform(2.5, 6.5)});
    }
    corner_entry_ = corner_exit_ = false;
    // A bump on a straight hits the front wheels, then the rear ones one wheelbase's travel time
    // later.
    if (!standing && !cornering && random_.chance(0.004)) {
      const double amplitude = random_.uniform(0.002, 0.005);
      ripples_.push_back({{true, true, false, false}, time_, 0.25, amplitude, 9});
      ripples_.push_back({{false, false, true, true},
                          time_ + kWheelbase / std::max(speed_, 1.0),
                          0.25,
                          amplitude,
                          9});
    }
    // Ripples and slides past their end are dropped. The vertical acceleration is the sum of the
    // remaining travels' magnitudes, scaled by 40.
    std::erase_if(ripples_, [&](const Ripple& r) { return time_ > r.start_s + r.duration_s; });
    std::erase_if(slides_, [&](const Slide& s) { return time_ > s.start_s + s.duration_s; });
    double vertical = 0;
    for (const auto& ripple : ripples_) vertical += std::abs(ripple.at(time_)) * 40;
    return vertical;
  }

  static std::array<bool, 4> kerb_side(int side) {
    return side == 0 ? std::array<bool, 4>{true, false, true, false}
                     : std::array<bool, 4>{false, true, false, true};
  }

  void fill_wheels(DriveSample& sample, double lateral, double longitudinal, bool standing) {
    // Wheels 0 and 1 are the fronts, and even indices are the left ones. Wheelspin is strong in
    // the two lowest gears, weaker in the third, and fades with speed.
    const double speed_share = speed_ / (car_.top_speed_kph / 3.6);
    const double low_gear = sample.gear <= car_.first_gear + 1   ? 1.0
                            : sample.gear == car_.first_gear + 2 ? 0.4
                                                                 : 0.1;
    double slide = 0;
    for (const auto& s : slides_) slide = std::max(slide, s.at(time_));
    for (std::size_t k = 0; k < 4; ++k) {
      const bool front = k < 2;
      const bool left = k % 2 == 0;
      // A positive lateral acceleration loads the left wheels, so those count as the outside ones.
      const bool outside = (lateral > 0) == left;
      WheelSample& wheel = sample.wheels[k];
      double slip = standing ? 0.0 : 0.03 + 0.05 * random_.uniform();
      if (!front && sample.throttle > 0.8)
        slip += 2.2 * low_gear * (0.7 + 0.6 * random_.uniform()) * (1 - speed_share);
      if (front && sample.brake > 0) slip += sample.brake * 1.6 * (0.5 + random_.uniform());
      if (front && sample.abs_activity > 0.5)
        slip += 1.5 * std::abs(std::sin(2 * std::numbers::pi * 6 * time_));
      if (outside) slip += std::abs(lateral) * 0.35;
      if (!front) slip += slide;
      wheel.slip = standing ? 0.0 : slip;
      wheel.slip_angle = standing ? 0.0 : std::abs(lateral) * 0.045 + 0.005 * random_.uniform();

      // Each wheel's noise keeps 60% of its previous value, giving smooth jitter instead of
      // independent noise per sample.
      noise_[k] = 0.6 * noise_[k] + 0.0004 * random_.bell();
      // Rest travel is 42 mm at the front and 51 mm at the rear. Braking compresses the fronts,
      // and cornering load shifts travel to one side.
      double travel = front ? 0.042 : 0.051;
      travel += (front ? 0.004 : -0.003) * -longitudinal;
      travel += (left ? 0.003 : -0.003) * lateral;
      travel += 0.006 * speed_share * speed_share;
      travel += noise_[k];
      for (const auto& ripple : ripples_) {
        if (ripple.wheels[k]) travel += ripple.at(time_);
      }
      wheel.suspension_travel = travel;
    }
  }

  const DriveSetup& setup_;
  const CarSetup& car_;
  Track track_;
  Random random_;
  double time_ = 0;
  double position_ = 0;
  // The car's state carries from one step to the next. segment_ must match position_, which
  // advance keeps true.
  double speed_ = 0;  // m/s
  std::uint32_t lap_ = 0;
  int gear_index_ = -1;  // into gear_top_kph; -1 in neutral before pulling away
  bool upshift_pending_ = false;
  std::size_t segment_ = 0;
  bool corner_entry_ = false;
  bool corner_exit_ = false;
  double heading_ = 0;
  std::array<double, 4> noise_{};
  std::vector<Ripple> ripples_;
  std::vector<Slide> slides_;
};

}  // namespace

std::vector<DriveSample> simulate_drive(const DriveSetup& setup) { return Drive(setup).run(); }

}  // namespace recording_generator
