#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "concurrency/broadcast.hpp"
#include "concurrency/slot.hpp"
#include "telemetry/car_state.hpp"
#include "telemetry/source.hpp"

namespace telemetry {

struct ProviderOptions {
  // Pause between two scans of the sources while no game is running.
  Clock::duration check_interval = std::chrono::seconds(1);
};

// Finds the running game among its sources, reads car states from it and broadcasts them framed
// by StartSession and StopSession. It alternates two phases on one thread of its own: the game
// check (every live source polls on a thread of its own until one reports a session) and the
// read loop (the chosen source is read until it fails or stalls). Destroying the provider stops
// and joins every thread it started.
class TelemetryProvider {
 public:
  using Receiver = concurrency::Broadcast<TelemetryMessage>::Receiver;

  static constexpr std::size_t broadcast_capacity = 1024;
  // A fetch that yields nothing within this time ends the session.
  static constexpr Clock::duration fetch_timeout = std::chrono::seconds(1);
  // At most one car state is broadcast per this interval.
  static constexpr Clock::duration min_car_state_interval = std::chrono::milliseconds(8);

  // `sources` in list order: the live ones, then the replay. Starts the game check at once.
  explicit TelemetryProvider(std::vector<std::unique_ptr<TelemetrySource>> sources,
                             ProviderOptions options = {});
  ~TelemetryProvider();

  TelemetryProvider(const TelemetryProvider&) = delete;
  TelemetryProvider& operator=(const TelemetryProvider&) = delete;

  // The announced session; empty while the provider searches for a game.
  std::optional<SessionInfo> current_session() const;

  // A new receiver: it gets every message broadcast from now on.
  Receiver subscribe_telemetry() const;

 private:
  void run(std::stop_token stop);

  const std::vector<std::unique_ptr<TelemetrySource>> sources_;
  const ProviderOptions options_;
  concurrency::Slot<SessionInfo> current_session_;
  const concurrency::Broadcast<TelemetryMessage>::Sender telemetry_tx_;
  std::jthread worker_;  // last: started after, and stopped before, everything it uses
};

}  // namespace telemetry
