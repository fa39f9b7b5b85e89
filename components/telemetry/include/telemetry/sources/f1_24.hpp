#pragma once

#include <chrono>
#include <memory>

#include "gaugelet/f1_24_client.hpp"
#include "telemetry/source.hpp"

namespace telemetry {

struct F124SourceOptions {
  gaugelet::f1_24::ConnectOptions connect;
  // How long one polling pass may take to connect and see a first datagram.
  std::chrono::milliseconds connect_limit = std::chrono::seconds(5);
};

// The F1 24 source: listens on the UDP port named in the game's settings file under Documents.
std::unique_ptr<TelemetrySource> make_f1_24_source(F124SourceOptions options = {});

}  // namespace telemetry
