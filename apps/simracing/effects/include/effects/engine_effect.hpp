#pragma once

#include <cstdint>

#include "effects/effect.hpp"

namespace effects {

// The engine's rumble: the frequency follows the engine speed (rpm / 60), the amplitude falls
// from full at idle to half at max_rpm and further beyond it.
class Engine final : public EffectBase {
 public:
  Engine(ZoneList zones, float seat_gain, float backrest_gain, float relative_gain,
         std::uint32_t sample_rate, float idle_rpm, float max_rpm);

  std::string_view name() const override { return "engine"; }
  void update(const telemetry::CarState& state, DeferredWork& deferred) override;
  // Target 0 at 0 Hz: silent from the next frame on.
  void reset() override;
  float sample() override { return oscillator_.next_sample(); }
  OscillatorState oscillator_state() const override { return oscillator_.state(); }

 private:
  SineOscillator oscillator_;
  float idle_rpm_;
  float max_rpm_;
};

}  // namespace effects
