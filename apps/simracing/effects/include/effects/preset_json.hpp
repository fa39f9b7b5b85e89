#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "effects/preset.hpp"
#include "json/error.hpp"
#include "json/record.hpp"
#include "json/writer.hpp"
#include "telemetry/car_state_json.hpp"

namespace effects {

// Readers of one whole text each: strict JSON, records as objects or arrays, errors with the
// line and column where reading stopped.
std::expected<ProfileV2, json::ReadError> parse_profile_v2(std::string_view text);
std::expected<std::vector<UiEffect>, json::ReadError> parse_ui_effect_list(std::string_view text);
std::expected<UserSettings, json::ReadError> parse_user_settings(std::string_view text);
// The legacy bare effect list first, then a ProfileV2; when neither fits:
// "data did not match any variant of untagged enum Profile", without position.
std::expected<Profile, json::ReadError> parse_profile(std::string_view text);

// Readers of command arguments; the same rules, errors without position.
std::expected<ProfileV2, json::ReadError> profile_v2_from_value(
    const nlohmann::ordered_json& value);
std::expected<std::vector<UiEffect>, json::ReadError> ui_effect_list_from_value(
    const nlohmann::ordered_json& value);
std::expected<UserSettings, json::ReadError> user_settings_from_value(
    const nlohmann::ordered_json& value);
std::expected<GainSettingsData, json::ReadError> gain_settings_from_value(
    const nlohmann::ordered_json& value);

// Writers: keys in declared order, every key present, no trailing newline. A preset holding a
// float that is not finite is refused, since no reader would take it back; `out` is then left
// as it was.
std::expected<void, json::WriteError> serialize_profile_v2(std::string& out,
                                                           const ProfileV2& profile);
// The pair (profileName, pretty JSON text).
std::expected<std::pair<std::string, std::string>, json::WriteError> serialize_profile_v2_pretty(
    const ProfileV2& profile);
std::expected<void, json::WriteError> serialize_ui_effect_list(
    std::string& out, const std::vector<UiEffect>& effects);
// Gains are whole percent, so settings are always writable.
void serialize_user_settings(std::string& out, const UserSettings& settings);
void serialize_user_settings_pretty(std::string& out, const UserSettings& settings);
// The member "gain" with its object, into the object that `writer` has open.
void serialize_gain_settings(json::Writer& writer, const GainSettingsData& gain);

// "customizations": null or absent gives none, an object the map (a repeated key keeps its later
// value); none is written as null.
struct CustomizationsCodec {
  static json::ReadResult read(const json::Document& doc, const json::Value& value,
                               std::optional<Customizations>& out);
  static void write(json::Writer& w, const std::optional<Customizations>& customizations);
};

// A master gain is held as a fraction and stored as a whole percent 0..255.
struct PercentCodec {
  static json::ReadResult read(const json::Document& doc, const json::Value& value, float& out);
  static void write(json::Writer& w, float gain);
};

// The fields of the preset and settings records, each listed once: key and member, in declared
// order. They drive the readers and writers above.
constexpr auto record_fields(std::type_identity<ActiveZones>) {
  return json::record("ActiveZones", json::field("zoneName", &ActiveZones::zone_name),
                      json::field("amplitude", &ActiveZones::amplitude));
}

constexpr auto record_fields(std::type_identity<UiEffect>) {
  return json::record(
      "UiEffect", json::field("effectName", &UiEffect::effect_name),
      json::field("activeZones", &UiEffect::active_zones),
      json::optional_field("relativeGain", &UiEffect::relative_gain),
      json::field_as<CustomizationsCodec>("customizations", &UiEffect::customizations, false));
}

constexpr auto record_fields(std::type_identity<ProfileV2>) {
  return json::record("ProfileV2", json::field("profileName", &ProfileV2::profile_name),
                      json::field("version", &ProfileV2::version),
                      json::field("author", &ProfileV2::author),
                      json::field("game", &ProfileV2::game), json::field("tags", &ProfileV2::tags),
                      json::field("isFavourite", &ProfileV2::is_favourite),
                      json::field("effectSets", &ProfileV2::effect_sets));
}

constexpr auto record_fields(std::type_identity<GainSettingsData>) {
  return json::record("GainSettingsData",
                      json::field_as<PercentCodec>("seat", &GainSettingsData::seat),
                      json::field_as<PercentCodec>("backrest", &GainSettingsData::backrest));
}

constexpr auto record_fields(std::type_identity<UserSettings>) {
  return json::record("UserSettings", json::field("effectSetName", &UserSettings::effect_set_name),
                      json::field("gain", &UserSettings::gain));
}

}  // namespace effects
