#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "concurrency/slot.hpp"
#include "replay_lines.hpp"
#include "telemetry/gzip_line_reader.hpp"
#include "telemetry/replay.hpp"

namespace telemetry {

// The open recording of one replay, positioned after the lines already read.
struct ReplayReader {
  std::uint64_t generation;
  GzipLineReader lines;
  ReplayClock clock;
};

// What the replay thread and the replay source share. Every Start and Stop makes a new
// generation; a session reader belongs to the generation it was opened in and never changes the
// slots of a later one.
struct ReplayShared {
  std::mutex commit;  // guards generation and stopped, and orders changes of the slots
  std::uint64_t generation = 0;
  bool stopped = false;  // the newest command was a Stop
  // Notified with every new generation, so that a session reader holding a sample back wakes.
  std::condition_variable_any generation_changed;
  concurrency::Slot<ReplayReader> reader;
  SessionSlot session;
};

}  // namespace telemetry
