#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "effects/preset.hpp"
#include "json/error.hpp"
#include "json/record.hpp"
#include "json/writer.hpp"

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

// Readers of the records inside a larger document (used through json::field).
json::ReadResult read_value(const json::Document& doc, const json::Value& value, ActiveZones& out);
json::ReadResult read_value(const json::Document& doc, const json::Value& value, UiEffect& out);
json::ReadResult read_value(const json::Document& doc, const json::Value& value, ProfileV2& out);
json::ReadResult read_value(const json::Document& doc, const json::Value& value,
                            GainSettingsData& out);
json::ReadResult read_value(const json::Document& doc, const json::Value& value, UserSettings& out);

}  // namespace effects
