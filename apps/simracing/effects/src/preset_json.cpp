/*
 * Reads and writes presets, profiles and user settings as JSON through the json library's codecs.
 * Writers that carry effects first test each effect with check_writable. A non-finite gain or
 * amplitude, or a customization value that cannot be written, then yields a WriteError and leaves
 * the output untouched. Customizations are stored as generic values in a map, and gains travel as
 * integer percents through PercentCodec. A profile is read either as a legacy effect list or as
 * version 2.
 */
#include "effects/preset_json.hpp"

#include <cmath>

#include "json/generic.hpp"
#include "json/parse.hpp"

namespace effects {
namespace {

// A preset whose float is not finite would be written as null, which no reader takes back; so is
// a customization value the writer cannot write. Either refuses the whole preset.
std::optional<json::WriteError> check_writable(const UiEffect& effect) {
  if (!std::isfinite(effect.relative_gain)) {
    return json::WriteError{"relativeGain of effect `" + effect.effect_name +
                            "` is not a finite number"};
  }
  for (const ActiveZones& zone : effect.active_zones) {
    if (!std::isfinite(zone.amplitude)) {
      return json::WriteError{"amplitude of zone `" + zone.zone_name + "` in effect `" +
                              effect.effect_name + "` is not a finite number"};
    }
  }
  if (effect.customizations) {
    // The customizations are written into a throwaway string only to learn whether write_generic
    // fails.
    std::string scratch;
    json::Writer writer(scratch);
    for (const auto& [key, value] : *effect.customizations) {
      if (auto written = json::write_generic(writer, value); !written) return written.error();
    }
  }
  return std::nullopt;
}

std::optional<json::WriteError> check_writable(const std::vector<UiEffect>& effects) {
  for (const UiEffect& effect : effects) {
    if (auto error = check_writable(effect)) return error;
  }
  return std::nullopt;
}

// Writes `record` in `style` after `out`, unless an effect of `to_check` is unwritable; `out` is
// then left as it was.
template <typename Record>
std::expected<void, json::WriteError> write_checked(std::string& out, json::Style style,
                                                    const Record& record,
                                                    const std::vector<UiEffect>& to_check) {
  if (auto error = check_writable(to_check)) return std::unexpected(std::move(*error));
  json::Writer writer(out, style);
  json::write_value(writer, record);
  return {};
}

}  // namespace

// JSON null means no customizations, and an object becomes a map of generic values, where a
// repeated key keeps its last value; any other kind is a type error.
json::ReadResult CustomizationsCodec::read(const json::Document& doc, const json::Value& value,
                                           std::optional<Customizations>& out) {
  if (value.kind == json::Value::Kind::Null) {
    out.reset();
    return {};
  }
  if (value.kind != json::Value::Kind::Object) {
    return std::unexpected(doc.invalid_type(value, "a map"));
  }
  Customizations map;
  for (const json::Member& member : value.members) {
    auto generic = json::to_generic(doc, member.value);
    // The first member that cannot be converted ends the read, and out keeps its earlier value.
    if (!generic) return std::unexpected(std::move(generic.error()));
    map.insert_or_assign(member.key, std::move(*generic));
  }
  out = std::move(map);
  return {};
}

// Members in the map's own order; every value was checked writable before.
void CustomizationsCodec::write(json::Writer& w,
                                const std::optional<Customizations>& customizations) {
  if (!customizations) {
    w.null();
    return;
  }
  w.begin_object();
  for (const auto& [key, value] : *customizations) {
    w.key(key);
    (void)json::write_generic(w, value);
  }
  w.end_object();
}

json::ReadResult PercentCodec::read(const json::Document& doc, const json::Value& value,
                                    float& out) {
  // The JSON number is read as an 8-bit unsigned percent, so 150 becomes a gain of 1.5; a value
  // that type cannot hold fails the read.
  std::uint8_t percent = 0;
  if (auto read = json::read_value(doc, value, percent); !read) return read;
  out = gain_from_percent(percent);
  return {};
}

// Writes the rounded, clamped percent, so a gain of 1.234 is stored as 123 and reads back as 1.23.
void PercentCodec::write(json::Writer& w, float gain) { w.integer(gain_to_percent(gain)); }

std::expected<ProfileV2, json::ReadError> parse_profile_v2(std::string_view text) {
  return json::read_text<ProfileV2>(text);
}

std::expected<std::vector<UiEffect>, json::ReadError> parse_ui_effect_list(std::string_view text) {
  return json::read_text<std::vector<UiEffect>>(text);
}

std::expected<UserSettings, json::ReadError> parse_user_settings(std::string_view text) {
  return json::read_text<UserSettings>(text);
}

// The text is parsed once. The legacy effect list is tried first and version 2 only when that
// fails, so a document that both could read comes back as legacy.
std::expected<Profile, json::ReadError> parse_profile(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return std::unexpected(std::move(value.error()));
  const auto doc = json::Document::text(text);
  std::vector<UiEffect> legacy;
  if (read_value(doc, *value, legacy)) return Profile{std::move(legacy)};
  ProfileV2 profile;
  if (read_value(doc, *value, profile)) return Profile{std::move(profile)};
  // Neither shape matched, and the errors of both attempts are dropped in favour of this one
  // message.
  return std::unexpected(
      json::ReadError{"data did not match any variant of untagged enum Profile"});
}

std::expected<ProfileV2, json::ReadError> profile_v2_from_value(
    const nlohmann::ordered_json& value) {
  // These use the same readers as the text parsers, but start from an already parsed ordered JSON
  // value.
  return json::read_generic<ProfileV2>(value);
}

std::expected<std::vector<UiEffect>, json::ReadError> ui_effect_list_from_value(
    const nlohmann::ordered_json& value) {
  return json::read_generic<std::vector<UiEffect>>(value);
}

std::expected<UserSettings, json::ReadError> user_settings_from_value(
    const nlohmann::ordered_json& value) {
  return json::read_generic<UserSettings>(value);
}

std::expected<GainSettingsData, json::ReadError> gain_settings_from_value(
    const nlohmann::ordered_json& value) {
  return json::read_generic<GainSettingsData>(value);
}

std::expected<void, json::WriteError> serialize_profile_v2(std::string& out,
                                                           const ProfileV2& profile) {
  return write_checked(out, json::Style::Compact, profile, profile.effect_sets);
}

std::expected<std::pair<std::string, std::string>, json::WriteError> serialize_profile_v2_pretty(
    const ProfileV2& profile) {
  std::string text;
  // The text is written into a fresh string and paired with the profile name, but only when every
  // effect is writable.
  auto written = write_checked(text, json::Style::Pretty, profile, profile.effect_sets);
  if (!written) return std::unexpected(std::move(written.error()));
  return std::pair{profile.profile_name, std::move(text)};
}

std::expected<void, json::WriteError> serialize_ui_effect_list(
    std::string& out, const std::vector<UiEffect>& effects) {
  return write_checked(out, json::Style::Compact, effects, effects);
}

// User settings are written without a writability check and report no error.
void serialize_user_settings(std::string& out, const UserSettings& settings) {
  json::Writer writer(out);
  json::write_value(writer, settings);
}

void serialize_user_settings_pretty(std::string& out, const UserSettings& settings) {
  json::Writer writer(out, json::Style::Pretty);
  json::write_value(writer, settings);
}

void serialize_gain_settings(json::Writer& writer, const GainSettingsData& gain) {
  // Emits a "gain" key and then its value, so the writer must already be inside an open object.
  writer.key("gain");
  json::write_value(writer, gain);
}

}  // namespace effects
