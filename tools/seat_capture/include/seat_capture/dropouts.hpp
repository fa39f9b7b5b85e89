#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace seat_capture {

// A stream that starves (its client is not scheduled in time on a loaded machine) makes the sound
// server play silence in its place; when the stream catches up, its samples follow on late.
// Inside a tone, such a dropout shows as a run of exact zeros on the tone's channel, which a
// sounding tone never holds for more than a sample.
inline constexpr std::size_t kDropoutFrames = 8;

// The first frame of the latest `window` frames of interleaved `frames` in which `channel` holds no
// run of kDropoutFrames or more exact zeros, or nothing when every such stretch has one (or fewer
// than `window` frames came). Silence before a tone starts counts as a dropout too.
std::optional<std::size_t> latest_unbroken_window(std::span<const float> frames,
                                                  std::uint16_t channels, std::uint16_t channel,
                                                  std::size_t window);

}  // namespace seat_capture
