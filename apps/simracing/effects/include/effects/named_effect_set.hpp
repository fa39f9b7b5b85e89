#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "effects/effect.hpp"
#include "effects/preset.hpp"
#include "telemetry/car_state.hpp"

namespace effects {

// The effect list that an effect-set name picks, at the given master gains and sample rate. A
// name holding "INTERNAL:" picks a built-in set tuned for `game`: the immersive one when the name
// holds "IMMERSIVE", else the competitive one. Any other name is a custom preset, read from
// "<name>.json" in `config_folder` with load_custom_effect_set, whose errors it returns.
std::expected<EffectList, std::string> named_effect_set(const std::filesystem::path& config_folder,
                                                        std::string_view name, telemetry::Game game,
                                                        const GainSettingsData& gains,
                                                        std::uint32_t sample_rate);

}  // namespace effects
