/*
 * Makes a sine rumble from how much one axle's suspension travel varies. Each update stores left
 * and right travel in a fixed ring and takes each side's standard deviation over the whole ring.
 * The stronger side then drives the oscillator, louder and lower in pitch as the road gets
 * rougher.
 */
#include "effects/road_feel_effect.hpp"

#include <cmath>

namespace effects {
namespace {

// Population standard deviation in single precision, both sums running in ring order from -0.0.
template <typename Side>
float std_deviation(const auto& ring, Side side) {
  const auto n = static_cast<float>(ring.size());
  float sum = -0.0F;
  for (const auto& travel : ring) sum += side(travel);
  const float mean = sum / n;
  float squares = -0.0F;
  for (const auto& travel : ring) {
    const float d = side(travel) - mean;
    squares += d * d;
  }
  return std::sqrt(squares / n);
}

// Deviation scaled to 0..1 with a dead zone below 0.06.
float strength(float deviation) {
  const float v = deviation * 100.0F;
  // A deviation of 0.005 gives v 0.5 and strength 0.44, and any deviation from 0.0106 up gives 1.
  return v < 0.06F ? 0.0F : std::fmin(std::fabs(v - 0.06F), 1.0F);
}

}  // namespace

RoadFeelFrontRear::RoadFeelFrontRear(ZoneList zones, float seat_gain, float backrest_gain,
                                     float relative_gain, std::uint32_t sample_rate, bool rear)
    : EffectBase(std::move(zones), seat_gain, backrest_gain, relative_gain),
      oscillator_(38.0F, 0.0F, sample_rate),
      rear_(rear) {}

std::string_view RoadFeelFrontRear::name() const {
  return rear_ ? "road_feel_front_rear_rear" : "road_feel_front_rear_front";
}

void RoadFeelFrontRear::update(const telemetry::CarState& state, DeferredWork& /*deferred*/) {
  const telemetry::Wheels& wheels = state.wheels;
  const Travel travel =
      rear_ ? Travel{wheels.rear_left.suspension_travel, wheels.rear_right.suspension_travel}
            : Travel{wheels.front_left.suspension_travel, wheels.front_right.suspension_travel};
  // A non-finite reading is skipped whole, leaving the ring and the oscillator as they were.
  if (!std::isfinite(travel.left) || !std::isfinite(travel.right)) return;

  ring_[ring_index_] = travel;
  ring_index_ = (ring_index_ + 1) % window;

  const float left = strength(std_deviation(ring_, [](const Travel& t) { return t.left; }));
  const float right = strength(std_deviation(ring_, [](const Travel& t) { return t.right; }));
  const float base = std::fmax(left, right);
  oscillator_.set_target_amplitude(std::pow(base, 0.6666667F));
  // Strength 0 gives 42 Hz and strength 1 gives 35 Hz; amplitude is strength to the 2/3 power, so
  // 0.44 gives about 0.58.
  oscillator_.set_frequency(base * -7.0F + 42.0F);
}

void RoadFeelFrontRear::reset() {
  // Clears the readings but keeps the write position and the frequency.
  ring_.fill(Travel{});
  oscillator_.set_target_amplitude(0.0F);
}

}  // namespace effects
