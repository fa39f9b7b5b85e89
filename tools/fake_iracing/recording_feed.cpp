/*
 * Replays a gzip JSON-lines recording by elapsed time. Its first line must be session info, and
 * each later line is one car state. The feed keeps the current state and a look-ahead state. It
 * also keeps the running time of the look-ahead state, summed from the recorded millisecond gaps.
 * at() moves forward through the file as time passes those marks.
 */
#include "recording_feed.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "fake_common/line_end.hpp"
#include "telemetry/car_state_json.hpp"

namespace fake_iracing {
namespace {

telemetry::UniqueFile open_file(const std::string& path) {
  telemetry::UniqueFile file(std::fopen(path.c_str(), "rb"));
  if (!file) throw std::runtime_error("cannot open recording " + path);
  return file;
}

double gap_seconds(const telemetry::CarState& state) {
  const double ms = state.ms_since_last_update;
  // Missing, negative or non-finite gaps count as 0 seconds. A gap of 100 ms gives 0.1.
  return std::isfinite(ms) && ms > 0 ? ms / 1000.0 : 0.0;
}

}  // namespace

RecordingFeed::RecordingFeed(const std::string& path)
    : path_(path), reader_(telemetry::file_input(open_file(path))) {
  const auto read = reader_.read_line(line_);
  if (!read || *read == 0 ||
      !telemetry::session_info_from_json(fake_common::without_line_end(line_))) {
    throw std::runtime_error("not a recording: " + path);
  }
  // The first state stands at time 0, and its own gap is never read. next_time_ starts at the
  // second state's gap.
  current_ = read_state();
  next_ = read_state();
  if (next_) next_time_ = gap_seconds(*next_);
}

std::optional<telemetry::CarState> RecordingFeed::read_state() {
  const auto read = reader_.read_line(line_);
  if (!read) throw std::runtime_error("cannot read recording " + path_ + ": " + read.error());
  if (*read == 0) return std::nullopt;
  auto state = telemetry::car_state_from_json(fake_common::without_line_end(line_));
  if (!state) throw std::runtime_error("bad car state in recording " + path_);
  return std::move(*state);
}

std::optional<telemetry::CarState> RecordingFeed::at(double seconds) {
  // With gaps 0, 100 and 100 ms, the second state takes over at 0.1 s and the third at 0.2 s.
  while (next_ && next_time_ <= seconds) {
    current_ = std::move(next_);
    next_ = read_state();
    if (next_) next_time_ += gap_seconds(*next_);
  }
  // Once no look-ahead state remains, nothing is returned, even though current_ still holds the
  // last state.
  if (!next_) return std::nullopt;
  return current_;
}

}  // namespace fake_iracing
