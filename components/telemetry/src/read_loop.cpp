/*
 * Runs one session of the provider. It announces the chosen session, then fetches car states from
 * the reader in a loop and broadcasts at most one per min_car_state_interval. The session ends
 * with StopSession when the reader reports an error or a fetch times out.
 */
#include <utility>
#include <variant>

#include "provider_log.hpp"
#include "provider_phases.hpp"
#include "telemetry/car_state_text.hpp"
#include "telemetry/provider.hpp"

namespace telemetry {
namespace {

// A broadcast that finds no receiver drops its message; the session goes on regardless.
void broadcast(const concurrency::Broadcast<TelemetryMessage>::Sender& telemetry_tx,
               TelemetryMessage message) {
  telemetry_tx.send(std::move(message));
}

}  // namespace

void telemetry_read_loop(ChosenSource chosen,
                         const concurrency::Broadcast<TelemetryMessage>::Sender& telemetry_tx,
                         std::stop_token stop) {
  provider_log->info("Starting telemetry read loop");
  // StartSession is sent before the reader is checked, so a session without a reader is still
  // announced and then closed with StopSession.
  broadcast(telemetry_tx, StartSession{chosen.session});
  // Starting the clock at the announcement holds the first car state back until
  // min_car_state_interval has passed since StartSession.
  Clock::time_point last_sent = Clock::now();

  if (!chosen.reader) {
    provider_log->error("No telemetry provider found");
    broadcast(telemetry_tx, StopSession{});
    return;
  }

  while (!stop.stop_requested()) {
    // Each fetch gets its own deadline, fetch_timeout from the moment it starts.
    FetchResult result =
        chosen.reader->get_telemetry(Clock::now() + TelemetryProvider::fetch_timeout);

    if (auto* error = std::get_if<TelemetryError>(&result)) {
      provider_log->error("Error getting telemetry: {}", display(*error));
      broadcast(telemetry_tx, StopSession{});
      return;
    }
    if (std::holds_alternative<FetchTimedOut>(result)) {
      provider_log->error("Timeout getting telemetry");
      broadcast(telemetry_tx, StopSession{});
      return;
    }

    Fetched& fetched = std::get<Fetched>(result);
    // When the wait returns false, the fetched state is discarded: the loop returns if a stop was
    // requested and otherwise fetches again.
    if (fetched.pace > Clock::duration::zero() && !chosen.reader->hold_back(fetched.pace, stop)) {
      if (stop.stop_requested()) return;
      continue;
    }
    const Clock::time_point now = Clock::now();
    // Faster states are dropped, not queued. For example, if the minimum were 50 ms and fetches
    // came every 20 ms, states at 20 and 40 ms are dropped, the one at 60 ms is sent, and the next
    // one sent is at 120 ms, so about every third state goes out.
    if (now - last_sent >= TelemetryProvider::min_car_state_interval) {
      broadcast(telemetry_tx, std::move(fetched.state));
      last_sent = now;
    }
  }
}

}  // namespace telemetry
