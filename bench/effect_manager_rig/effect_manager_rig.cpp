/*
 * Builds the benchmark rig: a scripted audio host, a telemetry broadcast, an eight-channel seat
 * and an effect manager fed by that broadcast.
 */
#include "effect_manager_rig.hpp"

#include <expected>
#include <filesystem>
#include <string>

#include "analytics/analytics.hpp"

namespace bench {
namespace {

// The number of messages the broadcast holds.
constexpr std::size_t kTelemetryCapacity = 1024;

// The settings-path callback always returns the error "none", so the manager has no settings file;
// the last callback does nothing.
effects::AppHandle app_without_settings() {
  return {std::make_shared<concurrency::Slot<telemetry::Game>>(),
          std::make_shared<analytics::LogAnalytics>(),
          [] {
            return std::expected<std::filesystem::path, std::string>(
                std::unexpected(std::string("none")));
          },
          [] {}};
}

}  // namespace

// The manager uses seat, host and a telemetry subscriber, so those members must stay declared
// before it.
EffectManagerRig::EffectManagerRig(std::uint32_t sample_rate, std::uint32_t buffer_frames)
    : host(std::make_shared<platform::testing::ScriptedAudioHost>()),
      telemetry(concurrency::Broadcast<telemetry::TelemetryMessage>::create(kTelemetryCapacity)),
      seat{effects::SeatKind::EightChannelSeat, "seat"},
      manager(seat, host, platform::OutputDevice{"seat"},
              platform::OutputConfig{8, sample_rate, platform::SampleFormat::F32, std::nullopt},
              app_without_settings(), telemetry.subscribe(), buffer_frames) {}

}  // namespace bench
