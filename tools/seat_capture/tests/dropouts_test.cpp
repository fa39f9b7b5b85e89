/*
 * Checks latest_unbroken_window on a synthetic two-channel tone: each case zeroes chosen runs of
 * frames and expects the first frame of the latest 1000-frame window that no run of kDropoutFrames
 * zeros or more crosses, or nothing when no such window fits.
 */
#include "seat_capture/dropouts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using seat_capture::kDropoutFrames;
using seat_capture::latest_unbroken_window;

constexpr std::size_t kWindow = 1000;
constexpr std::uint16_t kChannels = 2;

// A 50 Hz tone at 48 kHz on channel 1 of two, silent on channel 0, with the given runs
// (first frame, length) set to zero.
std::vector<float> tone_with_zeros(std::size_t frames,
                                   const std::vector<std::pair<std::size_t, std::size_t>>& zeros) {
  std::vector<float> samples(frames * kChannels, 0.0F);
  for (std::size_t i = 0; i < frames; ++i) {
    // The half-frame offset keeps the sine's own zero crossings, every 480 frames at 50 Hz, off
    // the sample instants, so only the planted runs are zero.
    samples[i * kChannels + 1] =
        0.5F * static_cast<float>(std::sin(2.0 * std::numbers::pi * 50.0 * (i + 0.5) / 48000.0));
  }
  for (const auto& [first, length] : zeros) {
    // Runs reaching past the end stop at the last frame.
    for (std::size_t i = first; i < first + length && i < frames; ++i)
      samples[i * kChannels + 1] = 0;
  }
  return samples;
}

struct DropoutCase {
  std::string what;
  std::size_t frames;
  std::vector<std::pair<std::size_t, std::size_t>> zeros;
  std::optional<std::size_t> start;
};

class LatestUnbrokenWindow : public testing::TestWithParam<DropoutCase> {};

TEST_P(LatestUnbrokenWindow, SkipsEveryRunOfZerosLongEnoughToBeADropout) {
  const DropoutCase& c = GetParam();
  EXPECT_EQ(latest_unbroken_window(tone_with_zeros(c.frames, c.zeros), kChannels, 1, kWindow),
            c.start);
}

// For example, a 255-frame dropout at frame 2500 of 3000 leaves frames 1500 to 2499 as the latest
// clean window, so 1500; the case name becomes the test name, so it may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tones, LatestUnbrokenWindow,
    testing::Values(
        DropoutCase{"AnUnbrokenToneGivesItsLastWindow", 3000, {}, 2000},
        DropoutCase{"ADropoutInTheLastWindowGivesTheWindowBeforeIt", 3000, {{2500, 255}}, 1500},
        DropoutCase{"ADropoutAtTheEndGivesTheWindowBeforeIt", 3000, {{2800, 200}}, 1800},
        DropoutCase{"RunsShorterThanADropoutAreTone",
                    3000,
                    {{2100, kDropoutFrames - 1}, {2600, kDropoutFrames - 1}},
                    2000},
        DropoutCase{"ARunJustLongEnoughIsADropout", 3000, {{2100, kDropoutFrames}}, 1100},
        DropoutCase{"DropoutsCloserThanAWindowLeaveNone",
                    3000,
                    {{0, 100}, {900, 20}, {1800, 20}, {2700, 20}},
                    std::nullopt},
        DropoutCase{"SilenceBeforeAShortToneLeavesNone", 3000, {{0, 2100}}, std::nullopt},
        DropoutCase{"FewerFramesThanAWindowLeaveNone", kWindow - 1, {}, std::nullopt}),
    [](const auto& info) { return info.param.what; });

// Channel 0 is never written, so it is one zero run of all 3000 frames.
TEST(LatestUnbrokenWindowOfASilentChannel, IsNone) {
  EXPECT_EQ(latest_unbroken_window(tone_with_zeros(3000, {}), kChannels, 0, kWindow), std::nullopt);
}

}  // namespace
