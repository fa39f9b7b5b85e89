#pragma once

// A seat for the effect commands without sound hardware: a real effect manager on a scripted audio
// host, put into the harness's slots as set-up would.

#include <memory>
#include <string>
#include <vector>

#include "analytics/analytics.hpp"
#include "command_harness.hpp"
#include "concurrency/broadcast.hpp"
#include "effects/effect_manager.hpp"
#include "platform/testing/scripted_audio_host.hpp"

namespace commands::testing {

inline const effects::Seat kSeat{effects::SeatKind::EightChannelSeat, "Brannoc Seat"};
inline constexpr std::uint32_t kRate = 48000;

struct EffectSummary {
  std::string name;
  effects::EffectGains gains;
  bool operator==(const EffectSummary&) const = default;
};

inline std::vector<EffectSummary> summary(const effects::EffectList& list) {
  std::vector<EffectSummary> out;
  for (const auto& effect : list) out.push_back({std::string(effect->name()), effect->gains()});
  return out;
}

class ScriptedSeat {
 public:
  // Fills the effect-manager slot, and with `complete` the seat and sample-rate slots too.
  void install(Harness& harness, bool complete = true) {
    effects::AppHandle app{harness.game, std::make_shared<analytics::LogAnalytics>(),
                           [] { return app::settings_path(); }, [] {}};
    harness.manager->put(std::make_unique<effects::EffectManager>(
        kSeat, host, platform::OutputDevice{"Brannoc Seat"},
        platform::OutputConfig{8, kRate, platform::SampleFormat::F32, std::nullopt}, app,
        telemetry.subscribe()));
    if (complete) {
      harness.seat->put(kSeat);
      harness.sample_rate->put(app::SampleRate{kRate});
    }
  }

  // The effects that play now.
  static std::vector<EffectSummary> playing(Harness& harness) {
    return harness.manager->with([](auto& manager) {
      const auto& handle = (*manager)->effects();
      std::lock_guard lock(handle->mutex);
      return summary(handle->effects);
    });
  }
  static bool streaming(Harness& harness) {
    return harness.manager->with([](auto& manager) { return (*manager)->playing(); });
  }

  std::shared_ptr<platform::testing::ScriptedAudioHost> host =
      std::make_shared<platform::testing::ScriptedAudioHost>();
  concurrency::Broadcast<telemetry::TelemetryMessage>::Sender telemetry =
      concurrency::Broadcast<telemetry::TelemetryMessage>::create(64);
};

}  // namespace commands::testing
