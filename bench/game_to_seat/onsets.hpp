#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace game_to_seat {

using Clock = std::chrono::steady_clock;

// Finds onsets in interleaved frames fed in order: a frame louder than `loud` on any channel
// after at least `quiet_frames` frames below it. The start of the stream is not silence: sound
// already playing when feeding begins is no onset. A shorter silence of at least `gap_frames`
// between two sounds is a gap (a dropout, when the sound is a steady tone).
class OnsetFinder {
 public:
  OnsetFinder(std::uint16_t channels, float loud, std::uint64_t quiet_frames,
              std::uint64_t gap_frames);

  // `samples` holds whole frames; the first one sounds at `first`, the others follow at
  // `sample_rate`. Appends the onsets found to `onsets`.
  void feed(std::span<const float> samples, Clock::time_point first, double sample_rate,
            std::vector<Clock::time_point>& onsets);
  // Frames that carry no sound (a gap in the capture): they count as silence.
  void feed_silence(std::uint64_t frames) { quiet_run_ += frames; }
  std::uint64_t gaps() const { return gaps_; }

 private:
  std::uint16_t channels_;
  float loud_;
  std::uint64_t quiet_frames_;
  std::uint64_t gap_frames_;
  std::uint64_t quiet_run_ = 0;
  bool heard_ = false;
  std::uint64_t gaps_ = 0;
};

// The first instant in `sorted` within [from, until); none when there is none.
std::optional<Clock::time_point> first_within(std::span<const Clock::time_point> sorted,
                                              Clock::time_point from, Clock::time_point until);

// Median, 99th percentile and maximum (nearest rank) of a set of values.
struct Summary {
  std::size_t count = 0;
  double median = 0;
  double p99 = 0;
  double max = 0;
};
Summary summarize(std::vector<double> values);

}  // namespace game_to_seat
