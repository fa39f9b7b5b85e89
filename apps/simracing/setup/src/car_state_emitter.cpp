/*
 * Streams the newest car state to the page as "car_state" events. car_state_emitter polls the
 * registry's TelemetryProvider slot until a provider is there, subscribes once, and hands the
 * receiver to a CarStateTicker. Each loop first blocks until a state is held, then ticks on a
 * fixed schedule. A tick drains the waiting messages, keeps only the latest car state, and emits
 * it no sooner than min_interval after the previous emission ended.
 */
#include "setup/car_state_emitter.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <variant>

#include "app/shared_states.hpp"
#include "app/state_registry.hpp"
#include "concurrency/stop_wait.hpp"
#include "emit_event.hpp"
#include "logging/targets.hpp"
#include "telemetry/car_state_json.hpp"

namespace setup {
namespace {

// On Windows, how soon the wait for the first car state sees the stop request (elsewhere the
// request wakes it at once).
constexpr auto kStopSeenWithin = std::chrono::milliseconds(16);

}  // namespace

CarStateTicker::CarStateTicker(telemetry::TelemetryProvider::Receiver telemetry,
                               EmitterClock::time_point start,
                               std::chrono::milliseconds min_interval)
    : telemetry_(std::move(telemetry)), next_emission_(start), min_interval_(min_interval) {}

void CarStateTicker::take_waiting() {
  while (true) {
    auto polled = telemetry_.try_recv();
    auto* message = std::get_if<telemetry::TelemetryMessage>(&polled);
    if (message == nullptr) return;  // nothing waiting, closed, or fell behind
    auto* state = std::get_if<telemetry::CarState>(message);
    // The session message has already been taken and is dropped; the states after it wait for the
    // next tick, so one tick never mixes states from both sides of a session boundary.
    if (state == nullptr) return;  // a session start or stop ends this tick's taking
    held_ = *state;
  }
}

bool CarStateTicker::wait_for_a_state(std::stop_token stop) {
  while (!held_) {
    auto received = telemetry_.recv(stop, kStopSeenWithin);
    if (std::holds_alternative<concurrency::Empty>(received)) return false;
    // On a closed channel this returns true with nothing held, so tick returns early and the outer
    // loop keeps ticking until stop is requested.
    if (std::holds_alternative<concurrency::Closed>(received)) return true;
    const auto* message = std::get_if<telemetry::TelemetryMessage>(&received);
    if (message == nullptr) continue;  // fell behind: the next receive reads the oldest kept
    if (const auto* state = std::get_if<telemetry::CarState>(message)) held_ = *state;
  }
  return true;
}

void CarStateTicker::tick(shell::EventSink& events,
                          const std::function<EmitterClock::time_point()>& now) {
  take_waiting();
  // With a 16 ms interval, an emission ending at t=100 sets the next one to 116: a tick at 110
  // only takes the waiting states, and one at 116 or later sends.
  if (!held_ || now() < next_emission_) return;
  try {
    emit_event_text(events, "car_state", telemetry::to_json(*held_));
  } catch (const std::exception& error) {
    logging::targets::app_lib->error("Failed to send car state to JS: {}", error.what());
  }
  // now() is read after the send, so a slow emission pushes the next one back by its own duration.
  next_emission_ = now() + min_interval_;
}

void car_state_emitter(const app::StateRegistry& registry, shell::EventSink& events,
                       std::chrono::milliseconds provider_poll, std::chrono::milliseconds tick,
                       std::stop_token stop) {
  const auto slot = registry.state<app::TelemetryProviderSlot>();
  if (!slot) {
    logging::targets::app_lib->error("No telemetry provider slot: car states are not sent");
    return;
  }
  std::optional<telemetry::TelemetryProvider::Receiver> receiver;
  while (!receiver) {
    receiver = slot->with([](std::optional<std::shared_ptr<telemetry::TelemetryProvider>>& held)
                              -> std::optional<telemetry::TelemetryProvider::Receiver> {
      // A null provider pointer is treated like an empty slot and polled again.
      if (!held || !*held) return std::nullopt;
      return (*held)->subscribe_telemetry();
    });
    if (!receiver && !concurrency::wait_unless_stopped(stop, provider_poll)) return;
  }

  const auto now = [] { return EmitterClock::now(); };
  auto next_tick = now();
  CarStateTicker ticker(std::move(*receiver), next_tick, tick);
  while (!stop.stop_requested()) {
    if (!ticker.wait_for_a_state(stop)) return;
    ticker.tick(events, now);
    next_tick += tick;
    // A late tick is not caught up with a burst: the schedule moves on from now.
    next_tick = std::max(next_tick, now());
    if (!concurrency::wait_unless_stopped(stop, next_tick)) return;
  }
}

}  // namespace setup
