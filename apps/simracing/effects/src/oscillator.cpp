#include "effects/oscillator.hpp"

#include <cmath>

namespace effects {
namespace {

// True when a and b lie on different sides of zero by their sign bits (so -0.0 counts as
// negative), or when either is NaN.
bool sign_changed(float a, float b) {
  return std::isnan(a) || std::isnan(b) || std::signbit(a) != std::signbit(b);
}

}  // namespace

SineOscillator::SineOscillator(float frequency, float amplitude, std::uint32_t sample_rate)
    : frequency_(frequency), sample_rate_(static_cast<float>(sample_rate)), amplitude_(amplitude) {}

float SineOscillator::next_sample() {
  if (frequency_ == 0.0F) {
    // A 0 Hz sine never crosses zero again: rest at phase 0 (silence) and take the target now.
    phase_ = 0.0F;
    if (target_amplitude_) {
      amplitude_ = *target_amplitude_;
      target_amplitude_.reset();
    }
  }
  float x = frequency_ * two_pi;
  x = x / sample_rate_;
  x = x + phase_;
  // Below one turn the remainder is x itself; skip the costly division then.
  phase_ = std::fabs(x) < two_pi ? x : std::fmod(x, two_pi);
  const float sine = std::sin(phase_);
  if (target_amplitude_ && sign_changed(last_output_, sine)) {
    amplitude_ = *target_amplitude_;
    target_amplitude_.reset();
  }
  const float out = amplitude_ * sine;
  last_output_ = out;
  return out;
}

OscillatorState SineOscillator::state() const {
  return {frequency_, target_amplitude_.value_or(amplitude_), frequency_, amplitude_};
}

}  // namespace effects
