// Onsets are found to the frame and only after enough silence, shorter silences inside a sound
// are counted as gaps; a change is matched with the first
// instant in its window; the summary's ranks are the nearest ranks.
#include "onsets.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using game_to_seat::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr double kRate = 1000.0;  // one frame per millisecond keeps the stamps readable

// Puts each value on the second channel, with zero on the first, so a finder that looked only at
// channel zero would find nothing.
std::vector<float> frames_of(const std::vector<float>& first_channel) {
  std::vector<float> samples;
  for (const float value : first_channel) samples.insert(samples.end(), {0.0F, value});
  return samples;  // two channels: the sound is on the second one
}

TEST(OnsetFinder, FindsTheFirstLoudFrameAfterEnoughSilenceAcrossChunks) {
  struct Case {
    const char* name;
    std::vector<std::vector<float>> chunks;  // one value per frame, fed chunk by chunk
    std::vector<int> onset_frames;
    std::uint64_t gaps;
  };
  const float on = 0.01F;
  const float faint = 0.5e-4F;  // below the threshold
  const std::vector<Case> cases{
      {"sound after three silent frames", {{0, 0, 0, on, on}}, {3}, 0},
      {"sound at the very start is no onset", {{on, 0, 0, 0, on}}, {4}, 0},
      {"a short pause is a gap", {{0, 0, 0, on, 0, 0, on}}, {3}, 1},
      {"a one-frame pause is no gap", {{0, 0, 0, on, 0, on, 0, on}}, {3}, 0},
      {"a pause before the first sound is no gap", {{0, 0, on, 0, 0, 0, on}}, {6}, 0},
      {"faint frames count as silence", {{faint, -faint, 0, -on}}, {3}, 0},
      {"the silence spans chunks", {{0, 0}, {0}, {on, on}}, {3}, 0},
      {"two onsets", {{0, 0, 0, on, 0, 0, 0, -on}}, {3, 7}, 0},
  };
  for (const auto& c : cases) {
    // Threshold 1e-4, three silent frames for an onset, two for a gap. In the short-pause case,
    // frames 4 and 5 are two silent frames, fewer than three, so frame 6 ends a gap instead of
    // starting an onset.
    game_to_seat::OnsetFinder finder(2, 1e-4F, 3, 2);
    std::vector<Clock::time_point> onsets;
    const Clock::time_point start{std::chrono::seconds(100)};
    int frame = 0;
    for (const auto& chunk : c.chunks) {
      // Each chunk is stamped with its frame position in the whole stream, at one millisecond per
      // frame, so a silence spanning chunks still yields the onset's absolute frame.
      finder.feed(frames_of(chunk), start + milliseconds(frame), kRate, onsets);
      frame += static_cast<int>(chunk.size());
    }
    std::vector<Clock::time_point> expected;
    for (const int at : c.onset_frames) expected.push_back(start + milliseconds(at));
    EXPECT_EQ(onsets, expected) << c.name;
    EXPECT_EQ(finder.gaps(), c.gaps) << c.name;
  }
}

TEST(OnsetFinder, AGapInTheCaptureCountsAsSilence) {
  game_to_seat::OnsetFinder finder(2, 1e-4F, 3, 2);
  std::vector<Clock::time_point> onsets;
  const Clock::time_point start{std::chrono::seconds(1)};
  finder.feed(frames_of({0.5F, 0.5F}), start, kRate, onsets);
  // Three lost frames bring the silence up to quiet_frames, so the loud frame at 5 ms is an onset
  // although no silent sample was fed.
  finder.feed_silence(3);
  finder.feed(frames_of({0.5F}), start + milliseconds(5), kRate, onsets);
  EXPECT_EQ(onsets, std::vector<Clock::time_point>{start + milliseconds(5)});
}

TEST(FirstWithin, TakesTheFirstInstantInsideTheHalfOpenWindow) {
  const Clock::time_point t{std::chrono::seconds(1)};
  const std::vector<Clock::time_point> sorted{t, t + milliseconds(10), t + milliseconds(20)};
  // Starting one microsecond after t skips t itself, so the lower bound lands on t + 10 ms.
  EXPECT_EQ(game_to_seat::first_within(sorted, t + microseconds(1), t + milliseconds(30)),
            t + milliseconds(10));
  EXPECT_EQ(game_to_seat::first_within(sorted, t, t + milliseconds(5)), t);
  // The window ends at t + 20 ms and its end is excluded, so the instant there is not taken
  // although it exists.
  EXPECT_EQ(game_to_seat::first_within(sorted, t + milliseconds(11), t + milliseconds(20)),
            std::nullopt);
  EXPECT_EQ(game_to_seat::first_within(sorted, t + milliseconds(21), t + milliseconds(90)),
            std::nullopt);
}

TEST(Summarize, MedianP99AndMaxAreNearestRanks) {
  std::vector<double> hundred;
  // Fed in descending order to show that summarize sorts: ceil(0.5·100) = 50 picks 50, and
  // ceil(0.99·100) = 99 picks 99.
  for (int i = 100; i >= 1; --i) hundred.push_back(i);
  const auto summary = game_to_seat::summarize(hundred);
  EXPECT_EQ(summary.count, 100u);
  EXPECT_EQ(summary.median, 50);
  EXPECT_EQ(summary.p99, 99);
  EXPECT_EQ(summary.max, 100);

  const auto one = game_to_seat::summarize({7.5});
  EXPECT_EQ(one.median, 7.5);
  EXPECT_EQ(one.p99, 7.5);
  EXPECT_EQ(one.max, 7.5);
  // An empty set returns count zero before any value is indexed.
  EXPECT_EQ(game_to_seat::summarize({}).count, 0u);
}

}  // namespace
