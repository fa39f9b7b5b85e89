#pragma once

#include <string>

#include "telemetry/car_state.hpp"

namespace telemetry::provider_text {

// "SessionInfo { game: IRacing, telemetry_version: 0 }"
std::string debug(const SessionInfo& info);

// "TelemetryReadError - could not get sim state"
std::string display(const TelemetryError& error);

}  // namespace telemetry::provider_text
