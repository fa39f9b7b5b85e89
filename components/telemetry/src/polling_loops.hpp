#pragma once

#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "telemetry/source.hpp"

namespace telemetry {

// The polling loops of the live sources during one game search, one thread each. Going out of
// scope stops and joins them all.
class PollingLoops {
 public:
  // Empties each live source's slots and starts its polling loop, in list order.
  explicit PollingLoops(std::span<const std::unique_ptr<TelemetrySource>> sources);

  PollingLoops(const PollingLoops&) = delete;
  PollingLoops& operator=(const PollingLoops&) = delete;

  // Logs the stop of each loop, tells all of them to stop and waits until they have ended.
  void stop();

 private:
  struct Loop {
    const TelemetrySource* source;
    std::jthread thread;
  };
  std::vector<Loop> loops_;
};

}  // namespace telemetry
