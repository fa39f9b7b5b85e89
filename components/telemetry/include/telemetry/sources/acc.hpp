#pragma once

#include <memory>

#include "gaugelet/acc_reader.hpp"
#include "telemetry/source.hpp"

namespace telemetry {

// The ACC and AC Evo sources: their polling loops connect to the game's pages, leave the reader
// in the source and report the session once a first sample has come; sessions read snapshots
// through that reader and convert them to car states. `pages` names the game's pages.
std::unique_ptr<TelemetrySource> make_acc_source(gaugelet::acc::PageNames pages = {});
std::unique_ptr<TelemetrySource> make_ac_evo_source(gaugelet::acc::PageNames pages = {});

}  // namespace telemetry
