/*
 * Drives the ABS effect: on each telemetry update it points the oscillator's target amplitude at
 * the car state's ABS flag.
 */
#include "effects/abs_effect.hpp"

namespace effects {

Abs::Abs(ZoneList zones, float seat_gain, float backrest_gain, float relative_gain,
         std::uint32_t sample_rate)
    : EffectBase(std::move(zones), seat_gain, backrest_gain, relative_gain),
      oscillator_(44.0F, 0.0F, sample_rate) {}

void Abs::update(const telemetry::CarState& state, DeferredWork& /*deferred*/) {
  // Set on every update, not only on changes, so the target follows the flag: 1 while ABS is
  // active, 0 otherwise.
  oscillator_.set_target_amplitude(state.abs ? 1.0F : 0.0F);
}

}  // namespace effects
