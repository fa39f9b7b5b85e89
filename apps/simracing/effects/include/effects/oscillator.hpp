#pragma once

#include <cstdint>
#include <optional>

namespace effects {

// 2π in single precision, as every effect computation uses it.
inline constexpr float two_pi = 6.2831855F;

// A read-out of an oscillator: its frequency, the pending target amplitude (the current amplitude
// when none is pending), the frequency it is heading for (frequency changes apply at once, so this
// equals `frequency`) and the current amplitude.
struct OscillatorState {
  float frequency = 0.0F;
  float target_amplitude = 0.0F;
  float target_frequency = 0.0F;
  float amplitude = 0.0F;
  bool operator==(const OscillatorState&) const = default;
};

// A sine oscillator in single precision that steps once per output frame. A new amplitude is
// only taken at a sign change of the sine, so amplitude steps land on zero crossings; a new
// frequency applies at once. At 0 Hz the oscillator rests at phase 0 and takes a pending
// amplitude at once, so a stopped oscillator puts no constant offset on its transducer.
class SineOscillator {
 public:
  SineOscillator(float frequency, float amplitude, std::uint32_t sample_rate);

  // Advances one frame and returns amplitude × sine of the new phase.
  float next_sample();

  void set_target_amplitude(float amplitude) { target_amplitude_ = amplitude; }
  void set_frequency(float frequency) { frequency_ = frequency; }

  float frequency() const { return frequency_; }
  float amplitude() const { return amplitude_; }
  float phase() const { return phase_; }
  float sample_rate() const { return sample_rate_; }
  std::optional<float> target_amplitude() const { return target_amplitude_; }
  OscillatorState state() const;

 private:
  std::optional<float> target_amplitude_;
  float frequency_;
  float sample_rate_;
  float phase_ = 0.0F;
  float amplitude_;
  float last_output_ = 0.0F;
};

}  // namespace effects
