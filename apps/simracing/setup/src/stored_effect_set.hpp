#pragma once

#include <cstdint>

#include "effects/effect_manager.hpp"
#include "setup/setup_context.hpp"
#include "telemetry/car_state.hpp"

namespace setup {

// Puts into `manager` the effect list that settings.json names (its effectSetName and gains),
// built as the page's pick of the same entry builds it for `game`, so that the seat plays from
// the start what the home page shows. Called before the manager plays, so that no stream has to
// restart (a manager that plays already is left as it is). When the settings cannot be read or the
// set they name cannot be built (no such preset, a preset that cannot be read, a name that cannot
// be a file name), the manager keeps the set it has and the log says why.
void apply_stored_effect_set(const DataFolders& folders, telemetry::Game game,
                             std::uint32_t sample_rate, effects::EffectManager& manager);

}  // namespace setup
