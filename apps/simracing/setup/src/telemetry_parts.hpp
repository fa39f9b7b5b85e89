#pragma once

#include <memory>
#include <vector>

#include "telemetry/provider.hpp"
#include "telemetry/replay.hpp"
#include "telemetry/source.hpp"

namespace setup {

// The replay controller and a telemetry provider whose sources are the live ones followed by the
// replay. The provider owns the replay thread as well: when its last holder lets it go, the
// provider stops first, then the replay thread.
struct TelemetryParts {
  telemetry::ReplayController controller;
  std::shared_ptr<telemetry::TelemetryProvider> provider;
};

TelemetryParts build_telemetry(std::vector<std::unique_ptr<telemetry::TelemetrySource>> live);

}  // namespace setup
