#include "replay_lines.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "json/quoted.hpp"
#include "telemetry/provider.hpp"

namespace telemetry {
namespace {

// How much later than its stamp a sample may have been taken: the stamps are whole milliseconds.
constexpr double kStampResolutionMs = 1.0;

constexpr double kMinPublishedStepMs =
    std::chrono::duration<double, std::milli>(TelemetryProvider::min_car_state_interval).count();

}  // namespace

std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

bool has_non_finite_value(std::string_view line) {
  constexpr std::string_view blanks = " \t\r\n";
  for (std::size_t at = line.find("null"); at != std::string_view::npos;
       at = line.find("null", at + 4)) {
    const std::size_t colon = line.find_last_not_of(blanks, at == 0 ? 0 : at - 1);
    if (at == 0 || colon == std::string_view::npos || line[colon] != ':') continue;
    const std::size_t key_end = line.find_last_not_of(blanks, colon == 0 ? 0 : colon - 1);
    if (colon == 0 || key_end == std::string_view::npos || line[key_end] != '"') continue;
    const std::size_t key_begin = line.rfind('"', key_end == 0 ? 0 : key_end - 1);
    if (key_begin == std::string_view::npos) continue;
    if (line.substr(key_begin + 1, key_end - key_begin - 1) != "gear") return true;
  }
  return false;
}

Clock::duration replay_pace(double milliseconds) {
  const double microseconds = milliseconds * 1000.0;
  if (!(microseconds > 0)) return Clock::duration::zero();
  using Micros = std::chrono::duration<double, std::micro>;
  if (microseconds >= std::chrono::duration_cast<Micros>(longest_replay_pace).count()) {
    return longest_replay_pace;
  }
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::microseconds(static_cast<std::int64_t>(microseconds)));
}

// The line before the first paced one may have been taken up to a millisecond after its stamp;
// assuming the most keeps a recording whose intervals and stamps agree paced by its intervals.
ReplayClock::ReplayClock(const CarState& first)
    : previous_stamp_(first.ms_since_epoch), past_stamp_ms_(kStampResolutionMs) {}

Clock::duration ReplayClock::pace(const CarState& next, Clock::time_point now) {
  const double interval = next.ms_since_last_update > 0 ? next.ms_since_last_update : 0.0;
  double held = interval;
  // Whether the stamps say that the provider published the line at least its minimum interval
  // after the previous one; a step of up to a millisecond less may still stand for that.
  bool published_apart = false;
  if (next.ms_since_epoch >= previous_stamp_) {
    const auto step = static_cast<double>(next.ms_since_epoch - previous_stamp_);
    published_apart = step + kStampResolutionMs >= kMinPublishedStepMs;
    held = std::max({interval, step - past_stamp_ms_, published_apart ? kMinPublishedStepMs : 0.0});
    past_stamp_ms_ = std::clamp(past_stamp_ms_ + held - step, 0.0, kStampResolutionMs);
  } else {
    past_stamp_ms_ = kStampResolutionMs;
  }
  previous_stamp_ = next.ms_since_epoch;

  const Clock::time_point previous_due =
      std::max(previous_due_.value_or(now), now - longest_replay_catch_up);
  const Clock::time_point due = previous_due + replay_pace(held);
  previous_due_ = due;
  // Making up for lost time never brings a line held for at least the provider's minimum below
  // that minimum: the provider would pass it over.
  const Clock::duration shortest = held >= kMinPublishedStepMs
                                       ? TelemetryProvider::min_car_state_interval
                                       : Clock::duration::zero();
  return std::max(due - now, shortest);
}

void SkippedLines::note(std::string_view line) {
  if (count_++ == 0) first_ = json::debug_excerpt(without_line_end(line));
}

SkippedLines::~SkippedLines() {
  if (count_ == 0) return;
  target_->warn("Skipped {} telemetry line(s) with a value that is not a number, the first: {}",
                count_, first_);
}

}  // namespace telemetry
