#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "effects/default_effect_sets.hpp"
#include "effects/effect.hpp"
#include "effects/preset.hpp"

namespace effects {

// Builds the effects of one preset entry from its parsed zones, the master gains, the output
// sample rate and the entry itself (for its relative gain and customizations).
using EffectFactory = std::function<EffectList(ZoneList zones, float seat_gain, float backrest_gain,
                                               std::uint32_t sample_rate, const UiEffect& effect)>;

// Effect names ("engine", "abs", "gearShift", "roadFeel", "wheelSlip"), matched exactly, to
// their factories.
using EffectFactories = std::map<std::string, EffectFactory, std::less<>>;

EffectFactories effect_factories();

// Builds every entry of `effects`, in order. Entries with an unknown name are skipped silently;
// a zone name that is not one of the eight refuses the whole list with "Invalid Zone Name <name>".
std::expected<EffectList, std::string> build_effects(const std::vector<UiEffect>& effects,
                                                     const EffectFactories& registry,
                                                     const GainSettingsData& gains,
                                                     std::uint32_t sample_rate);

// Reads the preset "<name>.json" in `config_folder` and builds its effects. Errors:
// "Unable to read content of <path>", "Invalid Json: <reason>", "Invalid Zone Name <name>", or the
// name check's text for a name that cannot be a file name (nothing is read then).
std::expected<EffectList, std::string> load_custom_effect_set(
    const std::filesystem::path& config_folder, std::string_view name,
    const GainSettingsData& gains, std::uint32_t sample_rate);

// The preset made from a built-in set of Assetto Corsa, as set-up writes the default presets.
ProfileV2 create_default_profile(std::string_view title, DefaultSet set, std::uint32_t sample_rate);

// One result of listing the config folder: an entry's path, or the listing's error.
using FolderListing = std::expected<std::filesystem::path, std::error_code>;

// The preset name an entry of the config folder stands for: its file stem, unless the listing
// failed, the name is not valid UTF-8, or it contains "settings".
std::optional<std::string> profile_name_of_entry(const FolderListing& entry);

}  // namespace effects
