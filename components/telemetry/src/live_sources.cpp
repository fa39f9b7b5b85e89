/*
 * Builds the live telemetry sources in a fixed order: ACC, AC, AC Evo, iRacing, F1 24. The order
 * matters to any scan that picks the first source holding a session.
 */
#include "telemetry/live_sources.hpp"

#include "telemetry/sources/ac_udp.hpp"
#include "telemetry/sources/acc.hpp"
#include "telemetry/sources/f1_24.hpp"
#include "telemetry/sources/iracing_source.hpp"

namespace telemetry {

std::vector<std::unique_ptr<TelemetrySource>> make_live_sources() {
  std::vector<std::unique_ptr<TelemetrySource>> sources;
  sources.push_back(make_acc_source());
  sources.push_back(make_ac_source());
  sources.push_back(make_ac_evo_source());
  sources.push_back(make_iracing_source());
  sources.push_back(make_f1_24_source());
  return sources;
}

}  // namespace telemetry
