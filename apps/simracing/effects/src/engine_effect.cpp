/*
 * Drives a sine oscillator from engine speed: each update sets one cycle per revolution and a
 * target amplitude from where the speed lies between idle and maximum, and reset silences it.
 */
#include "effects/engine_effect.hpp"

#include <cmath>

namespace effects {

Engine::Engine(ZoneList zones, float seat_gain, float backrest_gain, float relative_gain,
               std::uint32_t sample_rate, float idle_rpm, float max_rpm)
    : EffectBase(std::move(zones), seat_gain, backrest_gain, relative_gain),
      oscillator_(0.0F, 1.0F, sample_rate),
      idle_rpm_(idle_rpm),
      max_rpm_(max_rpm) {}

void Engine::update(const telemetry::CarState& state, DeferredWork& /*deferred*/) {
  const auto rpm = static_cast<float>(state.rpm);
  oscillator_.set_frequency(rpm / 60.0F);
  // With idle 1000 and max 7000, 6000 rpm gives 100 Hz and share 0.833, so amplitude 1.16038 -
  // 0.550 = 0.61; shares below about 0.243 hit the 1.0 cap.
  const float share = (rpm - idle_rpm_) / (max_rpm_ - idle_rpm_);
  // fmin, not std::min: a NaN share (max_rpm == idle_rpm at idle) gives full strength.
  oscillator_.set_target_amplitude(std::fmin(share * -0.66038F + 1.16038F, 1.0F));
}

void Engine::reset() {
  oscillator_.set_target_amplitude(0.0F);
  oscillator_.set_frequency(0.0F);
}

}  // namespace effects
