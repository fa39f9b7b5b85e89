#pragma once

#include <cstdint>
#include <span>

namespace seat_capture {

// Amplitude of the `frequency` component of one channel of interleaved frames (Goertzel).
double tone_amplitude(std::span<const float> frames, std::uint16_t channels, std::uint16_t channel,
                      double frequency, double sample_rate);

// Root mean square of one channel.
double channel_rms(std::span<const float> frames, std::uint16_t channels, std::uint16_t channel);

}  // namespace seat_capture
