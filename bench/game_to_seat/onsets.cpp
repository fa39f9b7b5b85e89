/*
 * Turns captured interleaved frames into onset instants and dropout gaps, picks the first instant
 * inside a window, and reduces values to nearest-rank figures. OnsetFinder carries its silence
 * count and whether it has heard sound across calls. Chunks must therefore be fed in stream order,
 * with feed_silence between them for frames the capture lost. first_within needs its instants
 * sorted ascending; summarize sorts its own copy.
 */
#include "onsets.hpp"

#include <algorithm>
#include <cmath>

namespace game_to_seat {

OnsetFinder::OnsetFinder(std::uint16_t channels, float loud, std::uint64_t quiet_frames,
                         std::uint64_t gap_frames)
    : channels_(channels), loud_(loud), quiet_frames_(quiet_frames), gap_frames_(gap_frames) {}

void OnsetFinder::feed(std::span<const float> samples, Clock::time_point first, double sample_rate,
                       std::vector<Clock::time_point>& onsets) {
  const std::size_t frames = samples.size() / channels_;
  for (std::size_t frame = 0; frame < frames; ++frame) {
    const auto channel_values = samples.subspan(frame * channels_, channels_);
    const bool sound = std::any_of(channel_values.begin(), channel_values.end(),
                                   [&](float value) { return std::fabs(value) > loud_; });
    if (!sound) {
      ++quiet_run_;
      continue;
    }
    // quiet_run_ starts at zero and heard_ false, so sound at the very start is neither onset nor
    // gap. The onset's instant is first plus frame / sample_rate: frame 96 at 48000 Hz lies 2 ms
    // after first.
    if (quiet_run_ >= quiet_frames_) {
      onsets.push_back(first + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(double(frame) / sample_rate)));
    } else if (heard_ && quiet_run_ >= gap_frames_) {
      ++gaps_;
    }
    heard_ = true;
    quiet_run_ = 0;
  }
}

std::optional<Clock::time_point> first_within(std::span<const Clock::time_point> sorted,
                                              Clock::time_point from, Clock::time_point until) {
  const auto found = std::lower_bound(sorted.begin(), sorted.end(), from);
  if (found == sorted.end() || *found >= until) return std::nullopt;
  return *found;
}

Summary summarize(std::vector<double> values) {
  Summary summary;
  summary.count = values.size();
  if (values.empty()) return summary;
  std::sort(values.begin(), values.end());
  const auto rank = [&](double share) {
    // Nearest rank, one-based: ceil(share·n) clamped to 1..n. For n = 100 the median is the 50th
    // value and p99 the 99th; for n = 1 both are the only value.
    const auto index = static_cast<std::size_t>(std::ceil(share * double(values.size())));
    return values[std::clamp<std::size_t>(index, 1, values.size()) - 1];
  };
  summary.median = rank(0.5);
  summary.p99 = rank(0.99);
  summary.max = values.back();
  return summary;
}

}  // namespace game_to_seat
