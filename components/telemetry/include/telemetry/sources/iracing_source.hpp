#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "gaugelet/iracing_client.hpp"
#include "telemetry/source.hpp"

namespace telemetry {

// Opens a connection to the game, giving up at the deadline or on a stop request.
using IRacingConnector =
    std::function<std::optional<gaugelet::IRacingClient>(Clock::time_point, std::stop_token)>;

// The iRacing source: its polling loop connects to the game's page, leaves the client in the
// source and reports the session once a first sample has come; sessions read frames through that
// client and convert them to car states.
std::unique_ptr<TelemetrySource> make_iracing_source();
std::unique_ptr<TelemetrySource> make_iracing_source(IRacingConnector connect);

}  // namespace telemetry
