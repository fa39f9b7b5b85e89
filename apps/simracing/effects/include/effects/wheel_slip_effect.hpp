#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "effects/effect.hpp"

namespace effects {

// The wheels in the order of the car state's `Wheels`.
enum class Wheel : std::uint8_t {
  FrontLeft = 0,
  FrontRight = 1,
  RearLeft = 2,
  RearRight = 3,
};

// "front_left", "front_right", "rear_left", "rear_right".
std::string_view wheel_name(Wheel wheel);

// The slip parameters used when the given ones cannot work (see WheelSlip).
inline constexpr float default_start_slip = 0.6F;
inline constexpr float default_max_slip = 10.0F;

// Grows with the slip of one wheel once it passes start_slip, reaching full strength at
// max_slip; its pitch rises with the car's speed (42 Hz standing, 62 Hz from 200 km/h).
class WheelSlip final : public EffectBase {
 public:
  // Parameters that are not finite, or with start_slip not below max_slip, would turn every
  // sample into NaN or a division by zero: they are refused with a warning and the defaults
  // above are used instead.
  WheelSlip(ZoneList zones, float seat_gain, float backrest_gain, float relative_gain,
            std::uint32_t sample_rate, Wheel wheel, float start_slip, float max_slip);

  std::string_view name() const override { return name_; }
  // A non-finite slip, slip angle or speed counts as no reading: the value it would set is left
  // as it was.
  void update(const telemetry::CarState& state, DeferredWork& deferred) override;
  void reset() override {}
  // "<wheel>__start_slip" and "<wheel>__max_slip", each a JSON text with two decimals ("0.80").
  std::optional<Customizations> customizations() const override;
  float sample() override { return oscillator_.next_sample(); }
  OscillatorState oscillator_state() const override { return oscillator_.state(); }

  Wheel wheel() const { return wheel_; }
  float start_slip() const { return start_slip_; }
  float max_slip() const { return max_slip_; }

 private:
  SineOscillator oscillator_;
  std::string name_;
  Wheel wheel_;
  float start_slip_;
  float max_slip_;
};

}  // namespace effects
