/*
 * Waits for a game to start. It launches polling threads for the live sources, then rescans their
 * session slots at a fixed interval until one of them holds a session. Once found, it stops the
 * polling and opens that source's session. The shared current-session slot is cleared on entry and
 * is set by the first source found holding a session.
 */
#include <optional>

#include "concurrency/stop_wait.hpp"
#include "polling_loops.hpp"
#include "provider_log.hpp"
#include "provider_phases.hpp"
#include "telemetry/car_state_text.hpp"

namespace telemetry {
namespace {

struct Detected {
  std::size_t index;
  SessionInfo session;
};

// One pass over the sources in list order. The first source holding a session is chosen and its
// session becomes the current one; later ones are only logged.
std::optional<Detected> scan(std::span<const std::unique_ptr<TelemetrySource>> sources,
                             concurrency::Slot<SessionInfo>& current_session) {
  std::optional<Detected> chosen;
  for (std::size_t index = 0; index < sources.size(); ++index) {
    const std::optional<SessionInfo> session = sources[index]->session_slot().get();
    if (!session) continue;
    provider_log->info("Session detected: {}", debug(*session));
    // Only the first source with a session is chosen and published, so list order decides
    // priority; sessions found later in the same pass are only logged.
    if (!chosen) {
      chosen = Detected{index, *session};
      current_session.put(*session);
    }
    // Logs the chosen source once for each source seen with a session in the pass.
    provider_log->debug("Current telemetry provider: Some(Telemetry Source: {})",
                        sources[chosen->index]->kind_text());
  }
  return chosen;
}

}  // namespace

std::optional<ChosenSource> check_for_running_game(
    std::span<const std::unique_ptr<TelemetrySource>> sources, Clock::duration check_interval,
    concurrency::Slot<SessionInfo>& current_session, std::stop_token stop) {
  current_session.clear();
  provider_log->info("No source detected, starting to check for running game");
  provider_log->debug("Starting polling for running game");

  PollingLoops polling(sources);
  // The first scan runs at once, with no wait.
  std::optional<Detected> detected = scan(sources, current_session);
  while (!detected) {
    // A stop request during the wait ends the search with no source.
    if (!concurrency::wait_unless_stopped(stop, check_interval)) return std::nullopt;
    detected = scan(sources, current_session);
  }

  provider_log->debug("Stopping polling for running game");
  // The polling threads are stopped and joined before the chosen source's session is opened.
  polling.stop();
  return ChosenSource{detected->session, sources[detected->index]->open_session()};
}

}  // namespace telemetry
