#pragma once

#include <cstdint>
#include <stop_token>

#include "effects/effect_manager.hpp"

namespace effects {

// Everything the effects thread owns.
struct EffectsThreadState {
  TelemetryReceiver telemetry;
  EffectsHandle effects;
  AppHandle app;
  std::uint32_t sample_rate = 0;
};

// Turns broadcast messages into effect updates until `stop` is requested or the broadcast
// closes.
void effects_thread_main(std::stop_token stop, EffectsThreadState state);

}  // namespace effects
