#pragma once

#include "app/shared_states.hpp"
#include "app/state_registry.hpp"

namespace drevane {

// Creates the seven slots of app/shared_states.hpp ({setup: false} and six empty ones) and
// registers them in this order: AppState, ReplayController, TelemetryProvider, SampleRate,
// EffectManager, Seat, Game. A type already registered is a bug (std::logic_error).
void register_shared_values(app::StateRegistry& registry);

}  // namespace drevane
