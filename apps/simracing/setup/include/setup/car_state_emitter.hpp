#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

#include "app/state_registry.hpp"
#include "shell/event_sink.hpp"
#include "telemetry/car_state.hpp"
#include "telemetry/provider.hpp"

namespace setup {

using EmitterClock = std::chrono::steady_clock;

// What the car-state emitter does on each tick: takes the waiting car states (the newest wins)
// up to the first session start or stop, and emits "car_state" with the state it holds when at
// least `min_interval` has passed since the end of its previous emission. The held state is
// never dropped, so it is sent again after the session ended.
class CarStateTicker {
 public:
  CarStateTicker(telemetry::TelemetryProvider::Receiver telemetry, EmitterClock::time_point start,
                 std::chrono::milliseconds min_interval);

  // One tick. `now` is asked when the tick begins and again when an emission has ended.
  void tick(shell::EventSink& events, const std::function<EmitterClock::time_point()>& now);

  // Nothing can be sent before the first car state: until one is held, waits for telemetry instead
  // of ticking. Returns at once when a state is held or the telemetry has ended; false when `stop`
  // was requested first.
  bool wait_for_a_state(std::stop_token stop);

  const std::optional<telemetry::CarState>& held() const { return held_; }

 private:
  void take_waiting();

  telemetry::TelemetryProvider::Receiver telemetry_;
  std::optional<telemetry::CarState> held_;
  EmitterClock::time_point next_emission_;
  std::chrono::milliseconds min_interval_;
};

// The emitter task: looks at the TelemetryProvider slot every `provider_poll` until set-up has
// put a provider there, subscribes to it, then ticks every `tick` until `stop` is requested.
void car_state_emitter(const app::StateRegistry& registry, shell::EventSink& events,
                       std::chrono::milliseconds provider_poll, std::chrono::milliseconds tick,
                       std::stop_token stop);

}  // namespace setup
