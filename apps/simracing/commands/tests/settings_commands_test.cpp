// The settings and effect-list commands: which file each reads and writes, in which form.
#include <gtest/gtest.h>

#include "command_harness.hpp"

namespace commands::testing {
namespace {

// This is the line load_effects_set prints to standard output for each file it looks for, with the
// full path quoted.
std::string seeking(const Harness& harness, std::string_view name) {
  return "File Path seeking:\"" + (harness.config() / name).string() + "\"\n";
}

TEST(SettingsCommands, LoadEffectSettingsAnswersTheStoredSettingsOrItsDefaultWithoutWriting) {
  const Json fallback =
      Json::parse(R"({"effectSetName":"Immersive ACC","gain":{"seat":80,"backrest":80}})");
  struct Case {
    std::string what;
    std::optional<std::string> file;
    Json answer;
  };
  // The stored settings lose their extra key, and a backrest of 120 is kept. An empty file and a
  // seat of 256, outside 0 to 255, both fall back to the default.
  for (const Case& c : std::vector<Case>{
           {"no settings file", std::nullopt, fallback},
           {"stored settings",
            R"({"effectSetName":"Night","gain":{"seat":50,"backrest":120},"extra":1})",
            Json::parse(R"({"effectSetName":"Night","gain":{"seat":50,"backrest":120}})")},
           {"an empty file", "", fallback},
           {"a gain out of range", R"({"effectSetName":"Night","gain":{"seat":256,"backrest":1}})",
            fallback},
       }) {
    SCOPED_TRACE(c.what);
    Harness harness;
    if (c.file) harness.write_config({{"settings.json", *c.file}});
    // The snapshot lets the test check that load_effect_settings writes nothing, not even when
    // settings.json is missing.
    const FileTree before = harness.config_tree();
    EXPECT_EQ(harness.table.call("load_effect_settings"), c.answer);
    EXPECT_EQ(harness.config_tree(), before);
  }
}

TEST(SettingsCommands, LoadEffectsSetAnswersTheStoredSetOrNull) {
  const std::string track_settings =
      R"({"effectSetName":"Track","gain":{"seat":50,"backrest":60}})";
  {
    SCOPED_TRACE("settings naming a built-in set: no preset file of that name");
    Harness harness;
    // A name beginning with INTERNAL: is a built-in set. After settings.json no file is sought,
    // and the answer is null.
    const std::string builtin = R"({"effectSetName":"INTERNAL:IMMERSIVE","gain":{"seat":80,)"
                                R"("backrest":80}})";
    harness.write_config({{"settings.json", builtin}});
    EXPECT_EQ(harness.table.call("load_effects_set"), Json(nullptr));
    EXPECT_EQ(harness.config_tree(), (FileTree{{"settings.json", builtin}}));
    EXPECT_EQ(harness.out(), seeking(harness, "settings.json"));
  }
  {
    // Unlike load_effect_settings, load_effects_set writes a default settings.json when there is
    // none. It is indented two spaces and names "Immersive AC", not the "Immersive ACC" that
    // load_effect_settings answers.
    SCOPED_TRACE("no settings: the default is written first");
    Harness harness;
    EXPECT_EQ(harness.table.call("load_effects_set"), Json(nullptr));
    EXPECT_EQ(harness.config_tree(),
              (FileTree{{"settings.json",
                         "{\n  \"effectSetName\": \"Immersive AC\",\n  \"gain\": {\n    "
                         "\"seat\": 80,\n    \"backrest\": 80\n  }\n}"}}));
    EXPECT_EQ(harness.out(), seeking(harness, "settings.json"));
  }
  {
    SCOPED_TRACE("settings naming a stored effect list");
    Harness harness;
    harness.write_config(
        {{"settings.json", track_settings}, {"Track.json", std::string(kTrackList)}});
    // The answer is a two-element array: the settings record, then the effect list from
    // Track.json.
    EXPECT_EQ(harness.table.call("load_effects_set"),
              Json::array({Json::parse(track_settings), Json::parse(kTrackList)}));
    EXPECT_EQ(harness.out(), seeking(harness, "settings.json") + seeking(harness, "Track.json"));
  }
  {
    SCOPED_TRACE("settings naming a file outside the config folder");
    Harness harness;
    write_file(harness.data() / "Track.json", kTrackList);
    // "../Track" climbs out of the config folder. The Track.json placed in data() is never read,
    // and no seeking line is printed for it.
    const std::string outside = R"({"effectSetName":"../Track","gain":{"seat":5,"backrest":6}})";
    harness.write_config({{"settings.json", outside}});
    EXPECT_EQ(harness.table.call("load_effects_set"), Json(nullptr));
    EXPECT_EQ(harness.out(), seeking(harness, "settings.json"));
  }
}

TEST(SettingsCommands, SaveEffectsProfileWritesABareListThatLoadProfilesLaterMigrates) {
  Harness harness;
  EXPECT_EQ(harness.table.call("save_effects_profile", {{"effectSetName", "Track"},
                                                        {"effectSets", Json::parse(kTrackList)}}),
            Json(nullptr));
  // The bare list is written as exactly kTrackList's text, with no preset around it.
  EXPECT_EQ(harness.config_tree(), (FileTree{{"Track.json", std::string(kTrackList)}}));
  const auto presets = harness.table.call("load_profiles");
  ASSERT_TRUE(presets.has_value());
  ASSERT_EQ(presets->size(), 1u);
  // load_profiles presents the bare list as a preset titled "Unknown", with the list as its
  // effectSets.
  EXPECT_EQ((*presets)[0]["profileName"], "Unknown");
  EXPECT_EQ((*presets)[0]["effectSets"], Json::parse(kTrackList));
}

TEST(SettingsCommands, SaveEffectsSettingsWritesPrettySettings) {
  Harness harness;
  // "old" is not JSON, and the save replaces it whole. A seat of 150 is accepted because it is
  // within 0 to 255.
  harness.write_config({{"settings.json", "old"}});
  EXPECT_EQ(harness.table.call("save_effects_settings",
                               {{"effectsSettings", Json::parse(R"({"effectSetName":"Night",
                                  "gain":{"seat":150,"backrest":0}})")}}),
            Json(nullptr));
  EXPECT_EQ(harness.config_tree(),
            (FileTree{{"settings.json",
                       "{\n  \"effectSetName\": \"Night\",\n  \"gain\": {\n    "
                       "\"seat\": 150,\n    \"backrest\": 0\n  }\n}"}}));
}

TEST(SettingsCommands, EffectProfileNamesListEveryEntryButSettingsOnceSetUpIsDone) {
  // With false, set-up is not finished, so the first listing is refused.
  Harness harness(false);
  harness.write_config({{"settings.json", "{}"},
                        {"Night.json", "{}"},
                        {"notes.txt", ""},
                        {"my_settings.json", "{}"},
                        {"migrated/", ""}});
  EXPECT_EQ(harness.table.call("load_effect_profiles_names"), rejected("App not ready"));
  harness.finish_set_up();
  const auto names = harness.table.call("load_effect_profiles_names");
  ASSERT_TRUE(names.has_value());
  std::multiset<std::string> listed(names->begin(), names->end());
  // Only settings.json and my_settings.json are left out. notes.txt is listed without its
  // extension, and the migrated folder is listed as well.
  EXPECT_EQ(listed, (std::multiset<std::string>{"Night", "notes", "migrated"}));

  // Without the config folder, the refusal names the missing folder instead.
  std::filesystem::remove_all(harness.config());
  EXPECT_EQ(harness.table.call("load_effect_profiles_names"),
            rejected("Config Directory not setup"));
}

}  // namespace
}  // namespace commands::testing
