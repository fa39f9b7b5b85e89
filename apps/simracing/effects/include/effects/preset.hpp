#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "telemetry/car_state.hpp"

namespace effects {

// One zone driven by an effect: the zone's JSON name (checked by the effect factory, not here)
// and its amplitude.
struct ActiveZones {
  std::string zone_name;
  float amplitude = 0;
  bool operator==(const ActiveZones&) const = default;
};

// Kind-specific parameters of an effect; the map keeps no key order.
using Customizations = std::unordered_map<std::string, nlohmann::ordered_json>;

// One effect of a preset or of an effect list.
struct UiEffect {
  std::string effect_name;
  std::vector<ActiveZones> active_zones;
  float relative_gain = 1.0f;
  std::optional<Customizations> customizations;
  bool operator==(const UiEffect&) const = default;
};

// One stored preset.
struct ProfileV2 {
  std::string profile_name;
  std::uint8_t version = 0;
  std::string author;
  telemetry::Game game = telemetry::Game::AssettoCorsa;
  std::vector<std::string> tags;
  bool is_favourite = false;
  std::vector<UiEffect> effect_sets;
  bool operator==(const ProfileV2&) const = default;
};

// A preset file as read: the older bare effect list, or a ProfileV2.
using Profile = std::variant<std::vector<UiEffect>, ProfileV2>;

// The preset a legacy effect list is placed into: "Unknown" by "Unknown" for AC, version 2.
ProfileV2 default_profile_v2();

// A legacy list becomes the effects of the default preset; a ProfileV2 is taken unchanged.
ProfileV2 into_profile_v2(Profile profile);

// The two master gains as fractions (1.0 is 100 %); stored as whole percent.
struct GainSettingsData {
  float seat = 0;
  float backrest = 0;
  bool operator==(const GainSettingsData&) const = default;
};

// The content of settings.json.
struct UserSettings {
  std::string effect_set_name;
  GainSettingsData gain;
  bool operator==(const UserSettings&) const = default;
};

// round(gain × 100) in single precision, halves away from zero, limited to 0..255, NaN as 0.
std::uint8_t gain_to_percent(float gain);

// percent / 100 in single precision.
float gain_from_percent(std::uint8_t percent);

}  // namespace effects
