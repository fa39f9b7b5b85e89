#pragma once

#include <chrono>
#include <memory>

#include "gaugelet/ac_udp_client.hpp"
#include "telemetry/source.hpp"

namespace telemetry {

struct AcSourceOptions {
  // Where the game listens (127.0.0.1:9996) and the client's timings.
  gaugelet::ac_udp::ClientOptions client;
  // How long a polling pass waits for two different car records before it starts over.
  std::chrono::milliseconds data_wait = std::chrono::minutes(2);
};

// The Assetto Corsa source: reads the game's remote-telemetry UDP interface.
std::unique_ptr<TelemetrySource> make_ac_source(AcSourceOptions options = {});

}  // namespace telemetry
