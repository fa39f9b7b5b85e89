#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "effects/effect.hpp"

namespace effects {

// Road texture under the front or rear axle: the strength follows how much the suspension
// travel of that axle's wheels varied over the last ten car states.
class RoadFeelFrontRear final : public EffectBase {
 public:
  static constexpr std::size_t window = 10;

  RoadFeelFrontRear(ZoneList zones, float seat_gain, float backrest_gain, float relative_gain,
                    std::uint32_t sample_rate, bool rear);

  std::string_view name() const override;
  // A car state with a non-finite travel on this axle counts as no reading: it is not stored
  // and the oscillator is left as it was.
  void update(const telemetry::CarState& state, DeferredWork& deferred) override;
  // Clears the window (its position is kept) and fades the effect to 0.
  void reset() override;
  float sample() override { return oscillator_.next_sample(); }
  OscillatorState oscillator_state() const override { return oscillator_.state(); }

 private:
  struct Travel {
    float left = 0.0F;
    float right = 0.0F;
  };

  SineOscillator oscillator_;
  std::array<Travel, window> ring_{};
  std::size_t ring_index_ = 0;
  bool rear_;
};

}  // namespace effects
