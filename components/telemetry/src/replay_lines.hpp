#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "logging/log.hpp"
#include "telemetry/source.hpp"

namespace telemetry {

// The text of a line without its line end, for log lines.
std::string_view without_line_end(std::string_view line);

// True for a car-state line that holds null where a number belongs: the recorder writes a value
// that is not a finite number so, and no reader takes it back.
bool has_non_finite_value(std::string_view line);

// The longest a replayed sample is held back. Within a recorded session no sample follows the
// previous one by much more than the read loop's 1 s fetch time-out (a longer silence ends the
// session), so a longer interval is no real gap: a damaged or hand-made line, which must not
// freeze the replay.
inline constexpr Clock::duration longest_replay_pace = std::chrono::seconds(2);

// How long to hold a replayed sample back: `milliseconds` in whole microseconds (negative or not a
// number: none; at most `longest_replay_pace`).
Clock::duration replay_pace(double milliseconds);

// Paces the lines of one replay so that it lasts as long as the recorded session did.
//
// A line's ms_since_last_update is the game's time since its own previous sample, and the provider
// publishes at most one sample per `TelemetryProvider::min_car_state_interval`: a game that
// samples faster (every 3 ms, say) left only every third sample or so in the recording, each with
// its 3 ms interval. The lines' wall-clock stamps (ms_since_epoch) tell how far apart the recorded
// samples really were. So a line is held back for the longer of its interval and the step from
// the previous line's stamp to its own; and, when that step says that the provider published the
// line at least its minimum interval after the previous one, for at least that minimum, since a
// shorter hold would make the provider pass the line over now.
//
// The stamps are whole milliseconds, cut down: a sample's true time lies up to a millisecond after
// its stamp. The clock keeps how far the replay has run past the previous line's stamp (within
// that millisecond) and counts it against the next step, so that a recording whose intervals and
// stamps agree (every built-in one) is paced by its intervals exactly. A stamp before the previous
// one (the wall clock was set back while recording) paces its line by the interval alone.
//
// The lines keep a schedule from the first paced one on: each is due its recorded time after the
// previous one was due, and held back until then. Time lost between two lines (reading, waking
// up, a busy machine) is so made up for on later lines, though never below the provider's minimum
// where that holds, nor for more than `longest_replay_catch_up`.
class ReplayClock {
 public:
  // `first` is the line before the first one to be paced.
  explicit ReplayClock(const CarState& first);

  // How long to hold `next`, fetched at `now`, back; `next` becomes the previous line.
  Clock::duration pace(const CarState& next, Clock::time_point now);

 private:
  unsigned __int128 previous_stamp_;
  double past_stamp_ms_;  // how far the replay has run past the previous line's stamp, in ms
  std::optional<Clock::time_point> previous_due_;
};

// A replay that fell further behind its schedule (a machine that stalled) goes on from where it
// is rather than hurry through the lines to make up for more.
inline constexpr Clock::duration longest_replay_catch_up = std::chrono::milliseconds(500);

// Lines of a recording passed over because they hold a value that is not a number. They are told
// in the log as one count, with an excerpt of the first of them, when this goes: a recording may
// hold millions, and one log line each would flood the log.
class SkippedLines {
 public:
  explicit SkippedLines(logging::Target& target) : target_(target) {}
  SkippedLines(const SkippedLines&) = delete;
  SkippedLines& operator=(const SkippedLines&) = delete;
  ~SkippedLines();

  void note(std::string_view line);
  std::size_t count() const { return count_; }

 private:
  logging::Target& target_;
  std::size_t count_ = 0;
  std::string first_;
};

}  // namespace telemetry
