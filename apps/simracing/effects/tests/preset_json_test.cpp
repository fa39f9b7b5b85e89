/*
 * Tests JSON reading and writing of preset profiles, effect lists and user settings. Writers must
 * give exact compact or pretty text, and readers accept both styles and the positional array form
 * of each record. Text errors carry line and column, while readers of already parsed values report
 * the message alone. Gains are floats stored as whole percent in 0..255. Writers refuse non-finite
 * floats, and parse_profile accepts either a bare legacy effect list or a ProfileV2.
 */
#include "effects/preset_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using effects::ActiveZones;
using effects::GainSettingsData;
using effects::ProfileV2;
using effects::UiEffect;
using effects::UserSettings;

// The three effects cover customizations that are null, a non-empty map and an empty map, and the
// name holds an escaped quote.
ProfileV2 sample_profile() {
  ProfileV2 p;
  p.profile_name = "Drift \"Pro\"";
  p.version = 2;
  p.author = "Mika";
  p.game = telemetry::Game::AssettoCorsaCompetizione;
  p.tags = {"drift", "rear"};
  p.is_favourite = true;
  p.effect_sets = {
      UiEffect{"engine", {{"seatFrontLeft", 1.0f}, {"seatFrontRight", 0.8f}}, 1.0f, std::nullopt},
      UiEffect{"wheelSlip", {}, 0.5f, effects::Customizations{{"startSlip", "0.2"}}},
      UiEffect{"abs", {{"backrestBottomLeft", 2.5f}}, 1.25f, effects::Customizations{}},
  };
  return p;
}

// The same profile written compactly. Keys follow struct order, and floats keep a decimal, so 1 is
// written 1.0. The ErrorTable columns count into this text.
const char* const sample_compact =
    R"({"profileName":"Drift \"Pro\"","version":2,"author":"Mika","game":"ACC",)"
    R"("tags":["drift","rear"],"isFavourite":true,"effectSets":[)"
    R"({"effectName":"engine","activeZones":[{"zoneName":"seatFrontLeft","amplitude":1.0},)"
    R"({"zoneName":"seatFrontRight","amplitude":0.8}],"relativeGain":1.0,"customizations":null},)"
    R"({"effectName":"wheelSlip","activeZones":[],"relativeGain":0.5,)"
    R"("customizations":{"startSlip":"0.2"}},)"
    R"({"effectName":"abs","activeZones":[{"zoneName":"backrestBottomLeft","amplitude":2.5}],)"
    R"("relativeGain":1.25,"customizations":{}}]})";

// Pretty style uses two-space indents and ": ", and it keeps an empty array or object on one line
// as [] or {}.
const char* const sample_pretty = R"({
  "profileName": "Drift \"Pro\"",
  "version": 2,
  "author": "Mika",
  "game": "ACC",
  "tags": [
    "drift",
    "rear"
  ],
  "isFavourite": true,
  "effectSets": [
    {
      "effectName": "engine",
      "activeZones": [
        {
          "zoneName": "seatFrontLeft",
          "amplitude": 1.0
        },
        {
          "zoneName": "seatFrontRight",
          "amplitude": 0.8
        }
      ],
      "relativeGain": 1.0,
      "customizations": null
    },
    {
      "effectName": "wheelSlip",
      "activeZones": [],
      "relativeGain": 0.5,
      "customizations": {
        "startSlip": "0.2"
      }
    },
    {
      "effectName": "abs",
      "activeZones": [
        {
          "zoneName": "backrestBottomLeft",
          "amplitude": 2.5
        }
      ],
      "relativeGain": 1.25,
      "customizations": {}
    }
  ]
})";

// Gains 0.8 and 1.5 are written as the percents 80 and 150.
const UserSettings sample_settings{"INTERNAL:IMMERSIVE", {0.8f, 1.5f}};
const char* const settings_compact =
    R"({"effectSetName":"INTERNAL:IMMERSIVE","gain":{"seat":80,"backrest":150}})";
const char* const settings_pretty = R"({
  "effectSetName": "INTERNAL:IMMERSIVE",
  "gain": {
    "seat": 80,
    "backrest": 150
  }
})";

std::string error_text(const json::ReadError& error) { return json::display(error); }

TEST(PresetJson, WritesProfileCompactAndPrettyByteForByte) {
  std::string compact = "";
  ASSERT_TRUE(effects::serialize_profile_v2(compact, sample_profile()));
  EXPECT_EQ(compact, sample_compact);

  // The pretty writer returns a pair of the profile name and the text.
  auto pretty = effects::serialize_profile_v2_pretty(sample_profile());
  ASSERT_TRUE(pretty);
  EXPECT_EQ(pretty->first, "Drift \"Pro\"");
  EXPECT_EQ(pretty->second, sample_pretty);

  std::string list;
  ASSERT_TRUE(effects::serialize_ui_effect_list(list, {sample_profile().effect_sets[0]}));
  EXPECT_EQ(list, R"([{"effectName":"engine","activeZones":[{"zoneName":"seatFrontLeft",)"
                  R"("amplitude":1.0},{"zoneName":"seatFrontRight","amplitude":0.8}],)"
                  R"("relativeGain":1.0,"customizations":null}])");
}

TEST(PresetJson, WritesSettingsCompactAndPrettyByteForByte) {
  std::string compact;
  effects::serialize_user_settings(compact, sample_settings);
  EXPECT_EQ(compact, settings_compact);
  std::string pretty;
  effects::serialize_user_settings_pretty(pretty, sample_settings);
  EXPECT_EQ(pretty, settings_pretty);

  // serialize_gain_settings writes only the "gain" key and its object into a writer that is
  // already open, so the caller supplies the enclosing object and its other keys.
  std::string result;
  json::Writer w(result);
  w.begin_object();
  w.key("effect_set_name");
  w.string("INTERNAL:IMMERSIVE");
  effects::serialize_gain_settings(w, GainSettingsData{0.8f, 0.5f});
  w.end_object();
  EXPECT_EQ(result, R"({"effect_set_name":"INTERNAL:IMMERSIVE","gain":{"seat":80,"backrest":50}})");
}

TEST(PresetJson, ReadsBothStylesBack) {
  for (const char* text : {sample_compact, sample_pretty}) {
    auto read = effects::parse_profile_v2(text);
    ASSERT_TRUE(read) << error_text(read.error());
    EXPECT_EQ(*read, sample_profile());
  }
  for (const char* text : {settings_compact, settings_pretty}) {
    auto read = effects::parse_user_settings(text);
    ASSERT_TRUE(read) << error_text(read.error());
    EXPECT_EQ(*read, sample_settings);
  }
}

// In array form, fields go by position in struct order: name, version, author, game, tags,
// favourite and effect sets. Each effect is [name, zones, relativeGain, customizations] and each
// zone is [zoneName, amplitude]. The integer 1 is read as the float 1.0.
TEST(PresetJson, ReadsRecordsInArrayForm) {
  auto read = effects::parse_profile_v2(
      R"(["P",2,"A","F1 24",["t"],false,[["engine",[["seatMiddleLeft",1]],1.5,{"k":[1,2.5]}]]])");
  ASSERT_TRUE(read) << error_text(read.error());
  EXPECT_EQ(read->game, telemetry::Game::F1_24);
  ASSERT_EQ(read->effect_sets.size(), 1u);
  const UiEffect& effect = read->effect_sets[0];
  EXPECT_EQ(effect.active_zones, (std::vector<ActiveZones>{{"seatMiddleLeft", 1.0f}}));
  EXPECT_EQ(effect.relative_gain, 1.5f);
  EXPECT_EQ(effect.customizations->at("k"), nlohmann::ordered_json::parse("[1,2.5]"));

  // The percents 100 and 0 read back as the gains 1.0 and 0.0.
  auto settings = effects::parse_user_settings(R"(["Mine",[100,0]])");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->gain, (GainSettingsData{1.0f, 0.0f}));
}

// A missing relativeGain reads as 1.0 and a missing customizations reads as null, and the writer
// emits keys in its own order whatever the input order. In the last case the duplicate key "a"
// keeps its later value. Customization numbers such as -3 and 1e20 are written back as read, while
// an amplitude of 1 comes back as 1.0.
TEST(PresetJson, EffectDefaultsAndCustomizations) {
  const struct {
    const char* effect;
    const char* written;
  } cases[] = {
      {R"({"effectName":"abs","activeZones":[]})",
       R"([{"effectName":"abs","activeZones":[],"relativeGain":1.0,"customizations":null}])"},
      {R"({"effectName":"abs","activeZones":[],"customizations":null,"relativeGain":2})",
       R"([{"effectName":"abs","activeZones":[],"relativeGain":2.0,"customizations":null}])"},
      {R"({"effectName":"abs","activeZones":[],"customizations":{}})",
       R"([{"effectName":"abs","activeZones":[],"relativeGain":1.0,"customizations":{}}])"},
      {R"({"effectName":"abs","activeZones":[{"zoneName":"x","amplitude":1}],)"
       R"("customizations":{"a":"1","a":{"b":[true,null,-3,1e20,0.25]}}})",
       R"([{"effectName":"abs","activeZones":[{"zoneName":"x","amplitude":1.0}],"relativeGain":1.0,)"
       R"("customizations":{"a":{"b":[true,null,-3,1e20,0.25]}}}])"},
  };
  for (const auto& c : cases) {
    auto list = effects::parse_ui_effect_list(std::string("[") + c.effect + "]");
    ASSERT_TRUE(list) << c.effect << ": " << error_text(list.error());
    std::string written;
    ASSERT_TRUE(effects::serialize_ui_effect_list(written, *list));
    EXPECT_EQ(written, c.written);
  }
}

// gain_to_percent rounds to the nearest percent (0.804 gives 80, 0.805 gives 81) and clamps to
// 0..255. NaN and negative infinity give 0, and positive infinity gives 255. The loop checks that
// every u8 percent survives a round trip through a gain.
TEST(GainSettings, PercentWritingTable) {
  const struct {
    float gain;
    int percent;
  } cases[] = {
      {0.8f, 80},   {0.804f, 80}, {0.805f, 81}, {0.005f, 1},        {1.5f, 150},     {3.0f, 255},
      {2.55f, 255}, {-0.2f, 0},   {0.0f, 0},    {std::nanf(""), 0}, {INFINITY, 255}, {-INFINITY, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(effects::gain_to_percent(c.gain), c.percent) << c.gain;
  }
  for (int n = 0; n <= 255; ++n) {
    const auto percent = static_cast<std::uint8_t>(n);
    EXPECT_EQ(effects::gain_to_percent(effects::gain_from_percent(percent)), percent);
  }
  EXPECT_EQ(effects::gain_from_percent(80), 0.8f);
}

// The text prefix is 28 characters long, so the column 40 for 80.0 is 28 + 12, the end of the
// number. Percents must be integers in 0..255. An array with one element too many is reported as
// trailing characters at the extra element, which is column 34.
TEST(GainSettings, ReadingTable) {
  const struct {
    const char* gain;
    const char* expected;  // "" when it reads
  } cases[] = {
      {R"({"seat":80,"backrest":255})", ""},
      {R"({"seat":80.0,"backrest":1})",
       "invalid type: floating point `80.0`, expected u8 at line 1 column 40"},
      {R"({"seat":256,"backrest":1})",
       "invalid value: integer `256`, expected u8 at line 1 column 39"},
      {R"({"seat":-1,"backrest":1})",
       "invalid value: integer `-1`, expected u8 at line 1 column 38"},
      {R"({"seat":1})", "missing field `backrest` at line 1 column 38"},
      {R"({"seat":1,"backrest":1,"seat":2})", "duplicate field `seat` at line 1 column 57"},
      {R"([1,2,3])", "trailing characters at line 1 column 34"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(R"({"effectSetName":"x","gain":)") + c.gain + "}";
    auto read = effects::parse_user_settings(text);
    EXPECT_EQ(read ? std::string() : error_text(read.error()), c.expected) << text;
  }
}

// Errors from a missing key carry only the message in the message field. Unknown keys such as
// theme are skipped on read and are not written back.
TEST(UserSettingsJson, KeysRequiredExtraKeysSkipped) {
  EXPECT_EQ(effects::parse_user_settings(R"({"effectSetName":"x"})").error().message,
            "missing field `gain`");
  EXPECT_EQ(effects::parse_user_settings("{}").error().message, "missing field `effectSetName`");
  auto extra = effects::parse_user_settings(
      R"({"theme":{"dark":true},"effectSetName":"x","gain":{"seat":10,"backrest":20}})");
  ASSERT_TRUE(extra);
  std::string written;
  effects::serialize_user_settings(written, *extra);
  EXPECT_EQ(written, R"({"effectSetName":"x","gain":{"seat":10,"backrest":20}})");
  EXPECT_EQ(effects::parse_user_settings("").error().message, "EOF while parsing a value");
}

// Mutations of the sample profile and the error each must give.
TEST(ProfileJson, ErrorTable) {
  // Replaces only the first match, so "true" hits isFavourite and "amplitude":1.0 hits the first
  // zone. from must occur in the text, because a missing match makes std::string::replace throw
  // out_of_range.
  const auto replaced = [](std::string_view from, std::string_view to) {
    std::string text = sample_compact;
    return text.replace(text.find(from), from.size(), to);
  };
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {replaced(R"("ACC")", R"("Assetto Corsa")"),
       "unknown variant `Assetto Corsa`, expected one of `AC`, `ACC`, `ACEVO`, `iRacing`, `F1 24` "
       "at line 1 column 81"},
      {replaced("true", "0"), "invalid type: integer `0`, expected a boolean at line 1 column 111"},
      {replaced("\"amplitude\":1.0", "\"amplitude\":\"1\""),
       "invalid type: string \"1\", expected f32 at line 1 column 210"},
      {replaced("\"version\":2", "\"version\":2.0"),
       "invalid type: floating point `2.0`, expected u8 at line 1 column 44"},
      {replaced(R"("author":"Mika",)", ""), "missing field `author` at line 1 column 513"},
      {replaced(R"("author":"Mika",)", R"("author":"Mika","author":"Mika",)"),
       "duplicate field `author` at line 1 column 67"},
      {replaced(R"("activeZones":[],)", ""), "missing field `activeZones` at line 1 column 383"},
      {replaced(R"("customizations":{}}]})", R"("customizations":[]}]})"),
       "invalid type: sequence, expected a map at line 1 column 526"},
      {std::string(sample_compact) + " {}", "trailing characters at line 1 column 531"},
      {std::string("\xEF\xBB\xBF") + sample_compact, "expected value at line 1 column 1"},
      {"[1]", "invalid type: integer `1`, expected a string at line 1 column 2"},
      {R"(["x",2,"a","AC",[],true])",
       "invalid length 6, expected struct ProfileV2 with 7 elements at line 1 column 24"},
  };
  // Cases include an unknown game, a wrong type, a missing field, a duplicate field, trailing
  // text, a leading byte order mark rejected at column 1, a non-string first array element, and an
  // array one field short.
  for (const auto& c : cases) {
    auto read = effects::parse_profile_v2(c.text);
    EXPECT_EQ(read ? std::string("ok") : error_text(read.error()), c.expected) << c.text;
  }
}

// The text reader reports the fifth element as trailing characters at its opening quote, column
// 21. The value reader has no positions and reports the length instead.
TEST(ProfileJson, TooManyArrayElements) {
  const char* effect = R"(["abs",[],1.0,null,"extra"])";
  auto text = effects::parse_ui_effect_list(std::string("[") + effect + "]");
  EXPECT_EQ(error_text(text.error()), "trailing characters at line 1 column 21");
  auto value = effects::ui_effect_list_from_value(
      nlohmann::ordered_json::parse(std::string("[") + effect + "]"));
  EXPECT_EQ(error_text(value.error()), "invalid length 5, expected fewer elements in array");
}

// nested(d) puts d - 3 brackets inside the map, so the total depth is d. Depth 127 is accepted and
// 128 is rejected; for example, nested(128) holds 125 brackets.
TEST(ProfileJson, NestingLimit) {
  const auto nested = [](int depth) {
    // The effect list, the effect and its map take three levels.
    return R"([{"effectName":"abs","activeZones":[],"customizations":{"k":)" +
           std::string(depth - 3, '[') + std::string(depth - 3, ']') + "}}]";
  };
  EXPECT_TRUE(effects::parse_ui_effect_list(nested(127)));
  EXPECT_EQ(effects::parse_ui_effect_list(nested(128)).error().message, "recursion limit exceeded");
}

// A legacy list converts with "Unknown" as name and author, AssettoCorsa as game, version 2, no
// tags and not favourite. A profile with version 7 is still read as ProfileV2 and keeps its 7. An
// object missing fields matches neither form, and a syntax error keeps its line and column.
TEST(ParseProfile, LegacyListOrProfileV2) {
  auto legacy = effects::parse_profile("[]");
  ASSERT_TRUE(legacy);
  ASSERT_TRUE(std::holds_alternative<std::vector<UiEffect>>(*legacy));
  const ProfileV2 converted = effects::into_profile_v2(*legacy);
  EXPECT_EQ(converted.profile_name, "Unknown");
  EXPECT_EQ(converted.author, "Unknown");
  EXPECT_EQ(converted.game, telemetry::Game::AssettoCorsa);
  EXPECT_EQ(converted.version, 2);
  EXPECT_TRUE(converted.effect_sets.empty());
  EXPECT_TRUE(converted.tags.empty());
  EXPECT_FALSE(converted.is_favourite);

  auto with_effects = effects::parse_profile(R"([{"effectName":"engine","activeZones":[]}])");
  ASSERT_TRUE(with_effects);
  EXPECT_EQ(effects::into_profile_v2(*with_effects).effect_sets.size(), 1u);

  std::string v7 = sample_compact;
  v7.replace(v7.find("\"version\":2"), 11, "\"version\":7");
  auto v2 = effects::parse_profile(v7);
  ASSERT_TRUE(v2);
  ASSERT_TRUE(std::holds_alternative<ProfileV2>(*v2));
  EXPECT_EQ(std::get<ProfileV2>(*v2).version, 7);
  EXPECT_EQ(effects::into_profile_v2(*v2).profile_name, "Drift \"Pro\"");

  auto neither = effects::parse_profile(R"({"profileName":"x"})");
  ASSERT_FALSE(neither);
  EXPECT_EQ(error_text(neither.error()), "data did not match any variant of untagged enum Profile");
  auto broken = effects::parse_profile("[{]");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().line, 1u);
  EXPECT_EQ(broken.error().column, 3u);
}

// The *_from_value readers take an already parsed nlohmann value and apply the same type rules as
// the text readers, without a location in the message.
TEST(PresetValues, CommandArguments) {
  auto gain = effects::gain_settings_from_value(
      nlohmann::ordered_json::parse(R"({"seat":80,"backrest":50})"));
  ASSERT_TRUE(gain);
  EXPECT_EQ(*gain, (GainSettingsData{0.8f, 0.5f}));
  EXPECT_EQ(effects::gain_settings_from_value(
                nlohmann::ordered_json::parse(R"({"seat":80.0,"backrest":50})"))
                .error()
                .message,
            "invalid type: floating point `80.0`, expected u8");
  auto settings =
      effects::user_settings_from_value(nlohmann::ordered_json::parse(settings_compact));
  ASSERT_TRUE(settings);
  EXPECT_EQ(*settings, sample_settings);
  auto profile = effects::profile_v2_from_value(nlohmann::ordered_json::parse(sample_compact));
  ASSERT_TRUE(profile);
  EXPECT_EQ(*profile, sample_profile());
  auto list = effects::ui_effect_list_from_value(nlohmann::ordered_json::parse("[]"));
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->empty());
}

// A preset float that is not finite would be written as null and the preset lost on the next
// read: the writers refuse it and leave the buffer as it was.
TEST(PresetJson, RefusesFloatsThatAreNotFinite) {
  ProfileV2 gain_nan = sample_profile();
  gain_nan.effect_sets[1].relative_gain = std::numeric_limits<float>::quiet_NaN();
  ProfileV2 amplitude_inf = sample_profile();
  amplitude_inf.effect_sets[2].active_zones[0].amplitude = std::numeric_limits<float>::infinity();
  ProfileV2 custom_inf = sample_profile();
  (*custom_inf.effect_sets[1].customizations)["x"] = std::numeric_limits<double>::infinity();

  for (const ProfileV2& profile : {gain_nan, amplitude_inf, custom_inf}) {
    // The buffer starts as "kept" to show that a refused write leaves it untouched.
    std::string out = "kept";
    EXPECT_FALSE(effects::serialize_profile_v2(out, profile));
    EXPECT_EQ(out, "kept");
    EXPECT_FALSE(effects::serialize_profile_v2_pretty(profile));
    EXPECT_FALSE(effects::serialize_ui_effect_list(out, profile.effect_sets));
    EXPECT_EQ(out, "kept");
  }
  std::string out;
  // The error names the field and the effect, and for an amplitude it also names the zone.
  EXPECT_EQ(effects::serialize_profile_v2(out, gain_nan).error().message,
            "relativeGain of effect `wheelSlip` is not a finite number");
  EXPECT_EQ(effects::serialize_profile_v2(out, amplitude_inf).error().message,
            "amplitude of zone `backrestBottomLeft` in effect `abs` is not a finite number");
}

}  // namespace
