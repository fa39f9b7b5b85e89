/*
 * Adds the replay source after the live sources and ties the replay thread's lifetime to the
 * provider's, so one shared pointer keeps both alive.
 */
#include "telemetry_parts.hpp"

#include <thread>

namespace setup {
namespace {

struct ProviderWithReplay {
  ProviderWithReplay(std::jthread replay,
                     std::vector<std::unique_ptr<telemetry::TelemetrySource>> sources)
      : replay_thread(std::move(replay)), provider(std::move(sources)) {}
  std::jthread replay_thread;  // destroyed after the provider that reads from it
  telemetry::TelemetryProvider provider;
};

}  // namespace

TelemetryParts build_telemetry(std::vector<std::unique_ptr<telemetry::TelemetrySource>> live) {
  telemetry::Replay replay = telemetry::build_replay();
  live.push_back(std::move(replay.source));
  auto owner = std::make_shared<ProviderWithReplay>(std::move(replay.thread), std::move(live));
  // The aliasing shared_ptr owns the whole ProviderWithReplay but points at its provider, so the
  // thread outlives every holder of the provider.
  return {replay.controller,
          std::shared_ptr<telemetry::TelemetryProvider>(owner, &owner->provider)};
}

}  // namespace setup
