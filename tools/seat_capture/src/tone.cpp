/*
 * Measures one channel of interleaved float frames: the amplitude at a single frequency, by the
 * Goertzel recurrence, and the root mean square over every whole frame.
 */
#include "seat_capture/tone.hpp"

#include <cmath>
#include <numbers>

namespace seat_capture {

double tone_amplitude(std::span<const float> frames, std::uint16_t channels, std::uint16_t channel,
                      double frequency, double sample_rate) {
  const std::size_t count = frames.size() / channels;
  if (count == 0) return 0.0;
  // The recurrence coefficient 2cos(2πf/fs); for 50 Hz at 48 kHz it is about 1.99996.
  const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / sample_rate);
  double previous = 0.0;
  double before = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double current = frames[i * channels + channel] + coefficient * previous - before;
    before = previous;
    previous = current;
  }
  const double power = previous * previous + before * before - coefficient * previous * before;
  // The bin's magnitude grows as N/2 times the amplitude, so a 0.5 sine over a whole number of
  // periods gives back 0.5; the clamp keeps rounding from taking a negative root.
  return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

double channel_rms(std::span<const float> frames, std::uint16_t channels, std::uint16_t channel) {
  const std::size_t count = frames.size() / channels;
  if (count == 0) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double value = frames[i * channels + channel];
    sum += value * value;
  }
  return std::sqrt(sum / static_cast<double>(count));
}

}  // namespace seat_capture
