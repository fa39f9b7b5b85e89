/*
 * Drives one wheel's slip vibration. Each update picks that wheel's slip readings, maps the larger
 * finite one between the start and max slip onto a square-root amplitude curve, and sets the
 * oscillator's frequency from car speed. The constructor swaps non-finite or unordered slip limits
 * for the defaults and logs a warning. customizations() reports the two limits as two-decimal
 * strings keyed by wheel name, the form the factory's decimal-text parsing reads back.
 */
#include "effects/wheel_slip_effect.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <utility>

#include "logging/targets.hpp"

namespace effects {
namespace {

// wheel_name indexes this table by the Wheel's underlying value, so the order must follow the
// enum; .at throws on an index past four.
constexpr std::array<std::string_view, 4> wheel_names{"front_left", "front_right", "rear_left",
                                                      "rear_right"};

const telemetry::WheelState& wheel_state(const telemetry::Wheels& wheels, Wheel wheel) {
  switch (wheel) {
    case Wheel::FrontLeft:
      return wheels.front_left;
    case Wheel::FrontRight:
      return wheels.front_right;
    case Wheel::RearLeft:
      return wheels.rear_left;
    case Wheel::RearRight:
      return wheels.rear_right;
  }
  // All four enumerators return inside the switch, so this marks the remaining path as impossible.
  std::unreachable();
}

// Both limits must be finite and strictly ordered, so update never divides by sqrt(0) or by NaN;
// for example 6/6 and 7/6 are both refused.
bool usable(float start_slip, float max_slip) {
  return std::isfinite(start_slip) && std::isfinite(max_slip) && start_slip < max_slip;
}

// The larger of the finite readings, or nothing when neither is finite.
std::optional<float> larger_reading(float slip, float slip_angle) {
  const bool slip_ok = std::isfinite(slip);
  const bool angle_ok = std::isfinite(slip_angle);
  if (slip_ok && angle_ok) return std::fmax(slip, slip_angle);
  if (slip_ok) return slip;
  if (angle_ok) return slip_angle;
  return std::nullopt;
}

}  // namespace

std::string_view wheel_name(Wheel wheel) { return wheel_names.at(std::to_underlying(wheel)); }

// The oscillator starts at 42 Hz with zero amplitude, so a fresh effect stays silent until update
// sets a target.
WheelSlip::WheelSlip(ZoneList zones, float seat_gain, float backrest_gain, float relative_gain,
                     std::uint32_t sample_rate, Wheel wheel, float start_slip, float max_slip)
    : EffectBase(std::move(zones), seat_gain, backrest_gain, relative_gain),
      oscillator_(42.0F, 0.0F, sample_rate),
      name_(fmt::format("wheel_slip_{}", wheel_name(wheel))),
      wheel_(wheel),
      start_slip_(start_slip),
      max_slip_(max_slip) {
  if (!usable(start_slip, max_slip)) {
    logging::targets::wheel_slip->warn(
        "Unusable slip parameters for {}: start slip {}, max slip {}; using {} and {}",
        wheel_name(wheel), start_slip, max_slip, default_start_slip, default_max_slip);
    start_slip_ = default_start_slip;
    max_slip_ = default_max_slip;
  }
}

void WheelSlip::update(const telemetry::CarState& state, DeferredWork& /*deferred*/) {
  const telemetry::WheelState& reading = wheel_state(state.wheels, wheel_);
  // When neither reading is finite, the target amplitude stays at its previous value.
  if (const auto larger = larger_reading(reading.slip, reading.slip_angle)) {
    // fmax is taken before fabs: readings -3 and -4 give -3, then x = 3. With start 1 and max 6,
    // readings 0.5 and 2 give x = 2 and amplitude √1/√5 ≈ 0.447, and any x at or beyond 6 gives 1.
    const float x = std::fmin(max_slip_, std::fabs(*larger));
    oscillator_.set_target_amplitude(
        start_slip_ > x ? 0.0F : std::sqrt(x - start_slip_) / std::sqrt(max_slip_ - start_slip_));
  }
  const float speed = state.speed_kph;
  // The frequency is 42 + min(speed, 200) / 10, so 100 kph gives 52 Hz and 250 kph gives 62 Hz. A
  // negative speed gives 42, and a non-finite speed leaves the frequency unchanged.
  if (std::isfinite(speed)) {
    oscillator_.set_frequency(speed < 0.0F ? 42.0F : std::fmin(200.0F, speed) / 10.0F + 42.0F);
  }
}

// Gives keys such as "rear_left__start_slip" with values such as "0.60" or "10.00".
std::optional<Customizations> WheelSlip::customizations() const {
  const std::string_view wheel = wheel_name(wheel_);
  return Customizations{
      {fmt::format("{}__start_slip", wheel), fmt::format("{:.2f}", start_slip_)},
      {fmt::format("{}__max_slip", wheel), fmt::format("{:.2f}", max_slip_)},
  };
}

}  // namespace effects
