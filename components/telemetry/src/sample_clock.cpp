/*
 * Times a sample from the clock's last update: the milliseconds since it, as a fraction, the
 * wall-clock milliseconds since the epoch, and the moment read.
 */
#include "telemetry/sample_clock.hpp"

namespace telemetry {

unsigned __int128 wall_clock_ms_since_epoch() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  // A wall clock set before the epoch gives 0 rather than a negative count wrapped to a huge
  // unsigned value.
  return ms > 0 ? static_cast<unsigned __int128>(ms) : 0;
}

SampleTiming SampleClock::read() const { return read_at(Clock::now()); }

SampleTiming SampleClock::read_at(Clock::time_point now) const {
  return SampleTiming{
      .ms_since_last_update = std::chrono::duration<double, std::milli>(now - last_update_).count(),
      .ms_since_epoch = wall_clock_ms_since_epoch(),
      .taken = now,
  };
}

}  // namespace telemetry
