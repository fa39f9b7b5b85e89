#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>

#include "effects/preset.hpp"

namespace commands {

// The JSON values of the records, from the exact texts of their writers (floats keep their
// shortest form, keys the records' own order). Fails only for a preset or list holding a float
// that is not finite.
std::expected<nlohmann::ordered_json, std::string> profile_value(const effects::ProfileV2& profile);
std::expected<nlohmann::ordered_json, std::string> effect_list_value(
    const std::vector<effects::UiEffect>& effects);
nlohmann::ordered_json settings_value(const effects::UserSettings& settings);
// {"seat": <percent>, "backrest": <percent>}
nlohmann::ordered_json gain_value(const effects::GainSettingsData& gain);

}  // namespace commands
