#include "seat_capture/dropouts.hpp"

namespace seat_capture {

std::optional<std::size_t> latest_unbroken_window(std::span<const float> frames,
                                                  std::uint16_t channels, std::uint16_t channel,
                                                  std::size_t window) {
  const std::size_t count = frames.size() / channels;
  if (window == 0) return std::nullopt;
  // Walking back from the last frame: `clean` frames from frame i on hold no dropout, and frame i
  // ends a run of `zeros` exact zeros (which may turn out to be a dropout further back).
  std::size_t clean = 0;
  std::size_t zeros = 0;
  for (std::size_t i = count; i-- > 0;) {
    zeros = frames[i * channels + channel] == 0.0F ? zeros + 1 : 0;
    if (zeros >= kDropoutFrames) {
      clean = 0;
      continue;
    }
    ++clean;
    if (clean >= window && zeros == 0) return i;
  }
  return std::nullopt;
}

}  // namespace seat_capture
