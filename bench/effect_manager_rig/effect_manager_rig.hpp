#pragma once

#include <cstdint>
#include <memory>

#include "concurrency/broadcast.hpp"
#include "effects/effect_manager.hpp"
#include "platform/testing/scripted_audio_host.hpp"

namespace bench {

// An effect manager as the program runs one, with its real effects thread, on a scripted
// eight-channel float seat: car states sent on `telemetry` reach its effects, `host` renders its
// stream. There is no settings file and usage events are only logged. Nothing plays until
// `manager.start_playback(seat)`, so the host can be given its pace first.
struct EffectManagerRig {
  EffectManagerRig(std::uint32_t sample_rate, std::uint32_t buffer_frames);

  std::shared_ptr<platform::testing::ScriptedAudioHost> host;
  concurrency::Broadcast<telemetry::TelemetryMessage>::Sender telemetry;
  const effects::Seat seat;
  effects::EffectManager manager;
};

}  // namespace bench
