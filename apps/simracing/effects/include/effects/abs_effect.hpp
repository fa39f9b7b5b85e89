/*
 * Declares the ABS effect: a single sine oscillator gives every sample and the oscillator state,
 * update sets that oscillator from the car state, and reset leaves it as it is.
 */
#pragma once

#include <cstdint>

#include "effects/effect.hpp"

namespace effects {

// A 44 Hz buzz at full strength while the ABS works.
class Abs final : public EffectBase {
 public:
  Abs(ZoneList zones, float seat_gain, float backrest_gain, float relative_gain,
      std::uint32_t sample_rate);

  std::string_view name() const override { return "abs"; }
  void update(const telemetry::CarState& state, DeferredWork& deferred) override;
  void reset() override {}
  float sample() override { return oscillator_.next_sample(); }
  OscillatorState oscillator_state() const override { return oscillator_.state(); }

 private:
  SineOscillator oscillator_;
};

}  // namespace effects
