#pragma once

#include <memory>
#include <optional>
#include <span>
#include <stop_token>

#include "concurrency/broadcast.hpp"
#include "concurrency/slot.hpp"
#include "telemetry/car_state.hpp"
#include "telemetry/source.hpp"

namespace telemetry {

// The source that a game search settled on, with the session it reported.
struct ChosenSource {
  SessionInfo session;
  std::unique_ptr<SessionReader> reader;  // may be null when the source has nothing to read
};

// Empties the current session, starts the polling loops and scans the sources every
// `check_interval` until one of them reports a session. The first such source in list order is
// chosen and its session becomes the current one; the polling loops are stopped before this
// returns. Empty when `stop` was requested first.
std::optional<ChosenSource> check_for_running_game(
    std::span<const std::unique_ptr<TelemetrySource>> sources, Clock::duration check_interval,
    concurrency::Slot<SessionInfo>& current_session, std::stop_token stop);

// Announces the chosen session and broadcasts its car states (at most one per
// `min_car_state_interval`) until the source fails or a fetch runs past its time-out; then
// broadcasts StopSession. Returns early, without StopSession, when `stop` is requested.
void telemetry_read_loop(ChosenSource chosen,
                         const concurrency::Broadcast<TelemetryMessage>::Sender& telemetry_tx,
                         std::stop_token stop);

}  // namespace telemetry
