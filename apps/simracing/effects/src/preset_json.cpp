#include "effects/preset_json.hpp"

#include <cmath>

#include "json/generic.hpp"
#include "json/parse.hpp"
#include "telemetry/car_state_json.hpp"

namespace effects {
namespace {

// "customizations": null or absent gives none; an object gives the map, a repeated key keeping
// its later value.
json::ReadResult read_customizations(const json::Document& doc, const json::Value& value,
                                     void* target) {
  auto& out = *static_cast<std::optional<Customizations>*>(target);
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
    if (!generic) return std::unexpected(std::move(generic.error()));
    map.insert_or_assign(member.key, std::move(*generic));
  }
  out = std::move(map);
  return {};
}

// A gain is stored as a whole percent 0..255.
json::ReadResult read_percent(const json::Document& doc, const json::Value& value, void* target) {
  std::uint8_t percent = 0;
  if (auto read = json::read_value(doc, value, percent); !read) return read;
  *static_cast<float*>(target) = gain_from_percent(percent);
  return {};
}

std::optional<json::WriteError> check_finite(const UiEffect& effect) {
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
  return std::nullopt;
}

std::expected<void, json::WriteError> write_effect(json::Writer& w, const UiEffect& effect) {
  if (auto error = check_finite(effect)) return std::unexpected(std::move(*error));
  w.begin_object();
  w.key("effectName");
  w.string(effect.effect_name);
  w.key("activeZones");
  w.begin_array();
  for (const ActiveZones& zone : effect.active_zones) {
    w.begin_object();
    w.key("zoneName");
    w.string(zone.zone_name);
    w.key("amplitude");
    w.number(zone.amplitude);
    w.end_object();
  }
  w.end_array();
  w.key("relativeGain");
  w.number(effect.relative_gain);
  w.key("customizations");
  if (effect.customizations) {
    w.begin_object();
    for (const auto& [key, value] : *effect.customizations) {
      w.key(key);
      if (auto written = json::write_generic(w, value); !written) return written;
    }
    w.end_object();
  } else {
    w.null();
  }
  w.end_object();
  return {};
}

std::expected<void, json::WriteError> write_effect_list(json::Writer& w,
                                                        const std::vector<UiEffect>& effects) {
  w.begin_array();
  for (const UiEffect& effect : effects) {
    if (auto written = write_effect(w, effect); !written) return written;
  }
  w.end_array();
  return {};
}

std::expected<void, json::WriteError> write_profile(json::Writer& w, const ProfileV2& profile) {
  w.begin_object();
  w.key("profileName");
  w.string(profile.profile_name);
  w.key("version");
  w.integer(profile.version);
  w.key("author");
  w.string(profile.author);
  w.key("game");
  w.string(telemetry::json_name(profile.game));
  w.key("tags");
  w.begin_array();
  for (const std::string& tag : profile.tags) w.string(tag);
  w.end_array();
  w.key("isFavourite");
  w.boolean(profile.is_favourite);
  w.key("effectSets");
  if (auto written = write_effect_list(w, profile.effect_sets); !written) return written;
  w.end_object();
  return {};
}

void write_settings(json::Writer& w, const UserSettings& settings) {
  w.begin_object();
  w.key("effectSetName");
  w.string(settings.effect_set_name);
  serialize_gain_settings(w, settings.gain);
  w.end_object();
}

// Runs a writer on `out`, leaving `out` as it was when the writer refuses.
template <typename Write>
std::expected<void, json::WriteError> write_or_restore(std::string& out, json::Style style,
                                                       Write write) {
  const std::size_t size = out.size();
  json::Writer writer(out, style);
  auto written = write(writer);
  if (!written) out.resize(size);
  return written;
}

}  // namespace

json::ReadResult read_value(const json::Document& doc, const json::Value& value, ActiveZones& out) {
  const json::Field fields[] = {json::field("zoneName", out.zone_name),
                                json::field("amplitude", out.amplitude)};
  return json::read_record(doc, value, "struct ActiveZones", fields);
}

json::ReadResult read_value(const json::Document& doc, const json::Value& value, UiEffect& out) {
  const json::Field fields[] = {
      json::field("effectName", out.effect_name),
      json::field("activeZones", out.active_zones),
      json::optional_field("relativeGain", out.relative_gain),
      json::Field{"customizations", false, &out.customizations, &read_customizations},
  };
  return json::read_record(doc, value, "struct UiEffect", fields);
}

json::ReadResult read_value(const json::Document& doc, const json::Value& value, ProfileV2& out) {
  const json::Field fields[] = {
      json::field("profileName", out.profile_name),
      json::field("version", out.version),
      json::field("author", out.author),
      json::field("game", out.game),
      json::field("tags", out.tags),
      json::field("isFavourite", out.is_favourite),
      json::field("effectSets", out.effect_sets),
  };
  return json::read_record(doc, value, "struct ProfileV2", fields);
}

json::ReadResult read_value(const json::Document& doc, const json::Value& value,
                            GainSettingsData& out) {
  const json::Field fields[] = {
      json::Field{"seat", true, &out.seat, &read_percent},
      json::Field{"backrest", true, &out.backrest, &read_percent},
  };
  return json::read_record(doc, value, "struct GainSettingsData", fields);
}

json::ReadResult read_value(const json::Document& doc, const json::Value& value,
                            UserSettings& out) {
  const json::Field fields[] = {json::field("effectSetName", out.effect_set_name),
                                json::field("gain", out.gain)};
  return json::read_record(doc, value, "struct UserSettings", fields);
}

std::expected<ProfileV2, json::ReadError> parse_profile_v2(std::string_view text) {
  return json::read_text<ProfileV2>(text);
}

std::expected<std::vector<UiEffect>, json::ReadError> parse_ui_effect_list(std::string_view text) {
  return json::read_text<std::vector<UiEffect>>(text);
}

std::expected<UserSettings, json::ReadError> parse_user_settings(std::string_view text) {
  return json::read_text<UserSettings>(text);
}

std::expected<Profile, json::ReadError> parse_profile(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return std::unexpected(std::move(value.error()));
  const auto doc = json::Document::text(text);
  std::vector<UiEffect> legacy;
  if (read_value(doc, *value, legacy)) return Profile{std::move(legacy)};
  ProfileV2 profile;
  if (read_value(doc, *value, profile)) return Profile{std::move(profile)};
  return std::unexpected(
      json::ReadError{"data did not match any variant of untagged enum Profile"});
}

std::expected<ProfileV2, json::ReadError> profile_v2_from_value(
    const nlohmann::ordered_json& value) {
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
  return write_or_restore(out, json::Style::Compact,
                          [&](json::Writer& w) { return write_profile(w, profile); });
}

std::expected<std::pair<std::string, std::string>, json::WriteError> serialize_profile_v2_pretty(
    const ProfileV2& profile) {
  std::string text;
  auto written = write_or_restore(text, json::Style::Pretty,
                                  [&](json::Writer& w) { return write_profile(w, profile); });
  if (!written) return std::unexpected(std::move(written.error()));
  return std::pair{profile.profile_name, std::move(text)};
}

std::expected<void, json::WriteError> serialize_ui_effect_list(
    std::string& out, const std::vector<UiEffect>& effects) {
  return write_or_restore(out, json::Style::Compact,
                          [&](json::Writer& w) { return write_effect_list(w, effects); });
}

void serialize_user_settings(std::string& out, const UserSettings& settings) {
  json::Writer writer(out);
  write_settings(writer, settings);
}

void serialize_user_settings_pretty(std::string& out, const UserSettings& settings) {
  json::Writer writer(out, json::Style::Pretty);
  write_settings(writer, settings);
}

void serialize_gain_settings(json::Writer& writer, const GainSettingsData& gain) {
  writer.key("gain");
  writer.begin_object();
  writer.key("seat");
  writer.integer(gain_to_percent(gain.seat));
  writer.key("backrest");
  writer.integer(gain_to_percent(gain.backrest));
  writer.end_object();
}

}  // namespace effects
