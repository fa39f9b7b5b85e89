#pragma once

#include "telemetry/source.hpp"

namespace telemetry {

// Wall-clock time as whole milliseconds since 1970-01-01 00:00:00 UTC; the part below one
// millisecond is cut off.
unsigned __int128 wall_clock_ms_since_epoch();

// The time fields of one sample, read at the moment of its conversion.
struct SampleTiming {
  double ms_since_last_update = 0;
  unsigned __int128 ms_since_epoch = 0;
  Clock::time_point taken;
};

// The time of a source's previous sample, on the monotonic clock. Starts at the time the source
// was made; a session moves it on only when a sample was converted.
class SampleClock {
 public:
  explicit SampleClock(Clock::time_point last_update) : last_update_(last_update) {}

  // Now, measured against the previous sample.
  SampleTiming read() const;
  // Now, given the monotonic time of the reading.
  SampleTiming read_at(Clock::time_point now) const;

  // Makes `time` the previous sample's time.
  void advance(const SampleTiming& time) { last_update_ = time.taken; }

 private:
  Clock::time_point last_update_;
};

}  // namespace telemetry
