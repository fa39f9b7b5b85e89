#pragma once

#include <string>
#include <string_view>

#include "telemetry/car_state.hpp"

namespace telemetry {

// "Assetto Corsa", "Assetto Corsa Competizione", "Assetto Corsa Evo", "iRacing", "F1 24".
std::string_view display_name(Game game);
// The variant name: "AssettoCorsa", ..., "IRacing", "F1_24".
std::string_view debug_name(Game game);
// "ClientGoneAway" or "TelemetryReadError".
std::string_view debug_name(TelemetryErrorKind kind);

// "<kind> - <message>".
std::string display(const TelemetryError& error);

// Record notation: "SessionInfo { game: ACC, telemetry_version: 0 }"; floats in their shortest
// text ("0.0", "1e-7"), the gear as "Some(3)" or "None".
std::string debug(const SessionInfo& info);
std::string debug(const CarState& state);
// "StartSession(SessionInfo { .. })", "CarState(CarState { .. })" or "StopSession".
std::string debug(const TelemetryMessage& message);

}  // namespace telemetry
