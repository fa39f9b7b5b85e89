#pragma once

#include <memory>
#include <vector>

#include "telemetry/source.hpp"

namespace telemetry {

// The live sources in list order (ACC, AC, AC Evo, iRacing, F1 24), each reading its game
// through the game's default interface. The replay source comes after them in the provider's list.
std::vector<std::unique_ptr<TelemetrySource>> make_live_sources();

}  // namespace telemetry
