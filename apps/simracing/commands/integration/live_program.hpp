#pragma once

// What a successful set-up gives the commands, built from the real parts: a telemetry provider
// over the given sources plus the replay, the replay controller and the recorder state, all
// registered in the harness; on request, the seat found on the virtual seat with its effect
// manager playing through SDL.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "analytics/analytics.hpp"
#include "app/seat_search.hpp"
#include "app/shared_states.hpp"
#include "command_harness.hpp"
#include "effects/effect_manager.hpp"
#include "platform/audio_host.hpp"
#include "telemetry/provider.hpp"
#include "telemetry/replay.hpp"

namespace commands::testing {

class LiveProgram {
 public:
  LiveProgram(Harness& harness, std::vector<std::unique_ptr<telemetry::TelemetrySource>> sources)
      : harness_(harness) {
    telemetry::Replay replay = telemetry::build_replay();
    controller_ = std::make_shared<telemetry::ReplayController>(replay.controller);
    replay_thread_ = std::move(replay.thread);
    sources.push_back(std::move(replay.source));
    provider_ = std::make_shared<telemetry::TelemetryProvider>(
        std::move(sources), telemetry::ProviderOptions{std::chrono::milliseconds(50)});
    harness.manage(std::make_shared<app::RecorderStateSlot>(
        app::RecorderState{std::nullopt, recordings_folder(), provider_}));
    harness.manage(controller_);
    harness.manage(provider_);
  }
  // A recorder still running (a test that failed half-way) is stopped first, and the effect
  // manager goes before the provider whose broadcast it reads.
  ~LiveProgram() {
    harness_.table.call("stop_telemetry_recording");
    harness_.manager->with([](auto& manager) { manager.reset(); });
  }
  LiveProgram(const LiveProgram&) = delete;
  LiveProgram& operator=(const LiveProgram&) = delete;

  // Searches the seat on the system's audio host and fills the effect-manager, seat and
  // sample-rate slots as set-up does; the stream is not started.
  void find_seat() {
    auto host = platform::default_audio_host();
    ASSERT_TRUE(host.has_value()) << host.error();
    std::ostringstream printed;
    auto found = app::find_seat(**host, printed);
    ASSERT_TRUE(found.has_value()) << app::display(found.error()) << "\n" << printed.str();
    effects::AppHandle app{harness_.game, std::make_shared<analytics::LogAnalytics>(),
                           [] { return app::settings_path(); },
                           [] { ADD_FAILURE() << "the stream asked for a restart"; }};
    harness_.manager->put(std::make_unique<effects::EffectManager>(
        found->seat, *host, found->device, found->config, std::move(app),
        provider_->subscribe_telemetry(), 1024));
    harness_.seat->put(found->seat);
    harness_.sample_rate->put(app::SampleRate{found->config.sample_rate});
  }

  std::filesystem::path recordings_folder() const { return harness_.data() / "telemetry"; }
  std::optional<telemetry::SessionInfo> session() const { return provider_->current_session(); }
  telemetry::TelemetryProvider::Receiver subscribe() const {
    return provider_->subscribe_telemetry();
  }

 private:
  Harness& harness_;
  std::shared_ptr<telemetry::ReplayController> controller_;
  std::shared_ptr<telemetry::TelemetryProvider> provider_;
  std::jthread replay_thread_;
};

}  // namespace commands::testing
