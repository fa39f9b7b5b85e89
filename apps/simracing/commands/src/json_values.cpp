/*
 * Turns each record into JSON by running its own writer into a string and parsing that text back
 * as ordered JSON. The values therefore match the files those writers produce, key for key. Only
 * the writers' failures are passed on as errors.
 */
#include "json_values.hpp"

#include "effects/preset_json.hpp"

namespace commands {

std::expected<nlohmann::ordered_json, std::string> profile_value(
    const effects::ProfileV2& profile) {
  std::string text;
  if (auto written = effects::serialize_profile_v2(text, profile); !written) {
    return std::unexpected(written.error().message);
  }
  return nlohmann::ordered_json::parse(text);
}

std::expected<nlohmann::ordered_json, std::string> effect_list_value(
    const std::vector<effects::UiEffect>& effects) {
  std::string text;
  if (auto written = effects::serialize_ui_effect_list(text, effects); !written) {
    return std::unexpected(written.error().message);
  }
  return nlohmann::ordered_json::parse(text);
}

nlohmann::ordered_json settings_value(const effects::UserSettings& settings) {
  std::string text;
  // The settings writer's result is not checked, so this value has no error path, unlike the two
  // above.
  effects::serialize_user_settings(text, settings);
  return nlohmann::ordered_json::parse(text);
}

// Built directly rather than through a writer, each gain converted to a percent.
nlohmann::ordered_json gain_value(const effects::GainSettingsData& gain) {
  return {{"seat", effects::gain_to_percent(gain.seat)},
          {"backrest", effects::gain_to_percent(gain.backrest)}};
}

}  // namespace commands
