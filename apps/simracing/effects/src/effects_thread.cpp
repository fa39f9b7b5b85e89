#include "effects_thread.hpp"

#include <chrono>
#include <utility>
#include <variant>

#include "effects/default_effect_sets.hpp"
#include "effects/deferred_work.hpp"
#include "effects/scheduler.hpp"
#include "effects/settings_file.hpp"
#include "json/quoted.hpp"
#include "logging/targets.hpp"
#include "platform/thread_priority.hpp"
#include "telemetry/car_state_text.hpp"

namespace effects {
namespace {

// On Windows, how soon a receive sees the stop request (elsewhere the request wakes it at once).
constexpr auto kStopSeenWithin = std::chrono::milliseconds(50);

logging::Target& effects_thread_log = logging::targets::effect_manager;

std::string debug(const std::optional<telemetry::Game>& game) {
  if (!game) return "None";
  return "Some(" + std::string(telemetry::debug_name(*game)) + ")";
}

// The built-in set a stored effect-set name asks for; none for any other name.
std::optional<EffectSetKind> builtin_kind(const std::string& name) {
  if (name == "INTERNAL:COMPETITIVE") return Competitive{};
  if (name == "INTERNAL:IMMERSIVE") return Immersive{};
  return std::nullopt;
}

// Runs `step` on the effect list under its lock, once `deferred` has room for every effect in it:
// room is made with the lock released, so that nothing allocates while the audio callback may
// wait. What the effects recorded is emitted by the caller after this returns.
template <typename Step>
void with_effects_locked(SharedEffects& shared, DeferredWork& deferred, Step step) {
  for (;;) {
    std::unique_lock lock(shared.mutex);
    const std::size_t count = shared.effects.size();
    if (deferred.has_room_for(count)) {
      step(shared.effects);
      return;
    }
    lock.unlock();
    deferred.reserve(count);
  }
}

// The release tasks of the gear shifts run on `timer`.
struct Deferral {
  DeferredWork& work;
  Scheduler& timer;
};

void update_all(SharedEffects& shared, const telemetry::CarState& car, Deferral deferral) {
  with_effects_locked(shared, deferral.work, [&](EffectList& effects) {
    for (auto& effect : effects) effect->update(car, deferral.work);
  });
  deferral.work.flush(deferral.timer);
}

// Reloads the stored built-in set for the session's game. The new list is built before the
// effect-list lock is taken and the old one is destroyed after it is released, so the audio
// callback never waits for either.
void reload_stored_set(const EffectsThreadState& state, telemetry::Game game) {
  const auto path = state.app.settings_path();
  if (!path) {
    effects_thread_log->error("Could not find the settings at session start, effects kept: {}",
                              json::debug_excerpt(path.error(), json::path_excerpt_bytes));
    return;
  }
  const auto settings = read_user_settings(*path);
  if (!settings) {
    effects_thread_log->error("Could not read the settings at session start, effects kept: {}",
                              json::debug_excerpt(settings.error(), json::path_excerpt_bytes));
    return;
  }
  const auto kind = builtin_kind(settings->effect_set_name);
  if (!kind) return;
  EffectList fresh = default_effect_set(game, *kind, state.sample_rate, settings->gain.seat,
                                        settings->gain.backrest);
  {
    std::lock_guard lock(state.effects->mutex);
    fresh.swap(state.effects->effects);
  }
}

void start_session(const EffectsThreadState& state, const telemetry::SessionInfo& info) {
  state.app.game->with([&](std::optional<telemetry::Game>& game) {
    game = info.game;
    state.app.analytics->track("Start_End", {{"game", debug(game)}});
    reload_stored_set(state, info.game);
    effects_thread_log->info("Starting session: {}", telemetry::debug(info));
  });
}

void stop_session(const EffectsThreadState& state, Deferral deferral) {
  state.app.game->with([&](std::optional<telemetry::Game>& game) {
    state.app.analytics->track("Game_End", {{"game", debug(game)}});
    game.reset();
    with_effects_locked(*state.effects, deferral.work, [&](EffectList& effects) {
      for (auto& effect : effects) {
        effect->update(telemetry::CarState{}, deferral.work);
        effect->reset();
      }
    });
  });
  deferral.work.flush(deferral.timer);
}

}  // namespace

void effects_thread_main(std::stop_token stop, EffectsThreadState state) {
  // The audio callback waits for the effect list while this thread holds it: preempted there by
  // the game's threads, it would keep the callback waiting past its deadline. The gear shifts'
  // timer thread, started below, takes the list too and inherits the priority.
  const auto priority = platform::raise_this_thread_for_audio();
  effects_thread_log->debug("Effects thread priority: {}", platform::debug_name(priority));
  TimerThread timer;
  DeferredWork deferred;
  const Deferral deferral{deferred, timer};
  while (!stop.stop_requested()) {
    auto received = state.telemetry.recv(stop, kStopSeenWithin);
    if (std::holds_alternative<concurrency::Empty>(received)) continue;
    if (const auto* lagged = std::get_if<concurrency::Lagged>(&received)) {
      effects_thread_log->debug("Skipped {} messages", lagged->count);
      continue;
    }
    if (std::holds_alternative<concurrency::Closed>(received)) {
      effects_thread_log->error("Error receiving telemetry: Closed");
      return;
    }
    const auto& message = std::get<telemetry::TelemetryMessage>(received);
    if (const auto* car = std::get_if<telemetry::CarState>(&message)) {
      update_all(*state.effects, *car, deferral);
    } else if (const auto* start = std::get_if<telemetry::StartSession>(&message)) {
      start_session(state, start->info);
    } else {
      stop_session(state, deferral);
    }
  }
}

}  // namespace effects
