// The preset and settings commands through the real dispatcher: (command, arguments, files
// before, set-up state) -> (answer or rejection, files after, standard output).
#include <gtest/gtest.h>

#include "command_harness.hpp"

namespace commands::testing {
namespace {

// Builds the exact text of a version-2 preset. Files are compared byte for byte against it, so its
// field order and spacing are part of what is checked.
std::string preset(std::string_view title, std::string_view author = "Me") {
  return R"({"profileName":")" + std::string(title) + R"(","version":2,"author":")" +
         std::string(author) +
         R"(","game":"ACC","tags":["gt3"],"isFavourite":true,"effectSets":[{"effectName":"abs",)"
         R"("activeZones":[{"zoneName":"seatFrontLeft","amplitude":0.5}],"relativeGain":1.0,)"
         R"("customizations":null}]})";
}
// A bare array of effect sets with no preset fields, the older format that load_profiles converts.
constexpr std::string_view kLegacyList =
    R"([{"effectName":"engine","activeZones":[{"zoneName":"seatMiddleLeft","amplitude":1.0}],)"
    R"("relativeGain":0.7,"customizations":null}])";
// The text migration must write for kLegacyList: the list wrapped with profileName and author
// "Unknown", game "AC", no tags and isFavourite false.
std::string converted_legacy() {
  return R"({"profileName":"Unknown","version":2,"author":"Unknown","game":"AC","tags":[],)"
         R"("isFavourite":false,"effectSets":)" +
         std::string(kLegacyList) + "}";
}
// Settings text indented by two spaces. The files read and written are kept equal to it.
constexpr std::string_view kSettingsPretty =
    "{\n  \"effectSetName\": \"Immersive AC\",\n  \"gain\": {\n    \"seat\": 80,\n"
    "    \"backrest\": 80\n  }\n}";

// One command call: the files before it, the expected answer, and the exact standard output. When
// after is absent, the files must be unchanged.
struct Case {
  std::string what;
  std::string command;
  Json arguments;
  FileTree before;
  shell::CommandResult answer;
  std::optional<FileTree> after;  // absent: as before
  std::string out;
};

// Each case gets a fresh Harness. Besides the answer, files and standard output, every case checks
// that no event was emitted: these commands answer only through their return value.
void run(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness harness;
    harness.write_config(c.before);
    EXPECT_EQ(harness.table.call(c.command, c.arguments), c.answer);
    EXPECT_EQ(harness.config_tree(), c.after.value_or(c.before));
    EXPECT_EQ(harness.out(), c.out);
    EXPECT_TRUE(harness.events.events().empty());
  }
}

// A title maps to "<profileName>.json". save refuses a title whose file exists even when the
// author differs. update needs the file to exist and rewrites all of it, so the trailing spaces
// go. delete removes only that title's file and leaves Day.json.
TEST(PresetCommands, SaveUpdateAndDeleteKeepToTheirTitlesFile) {
  const Json night = Json::parse(preset("Night"));
  const Json night_by_you = Json::parse(preset("Night", "You"));
  run({
      {"save creates the preset's file",
       "save_profile",
       {{"profile", night}},
       {},
       Json(nullptr),
       FileTree{{"Night.json", preset("Night")}},
       ""},
      {"save of a title that has a file",
       "save_profile",
       {{"profile", night_by_you}},
       {{"Night.json", preset("Night")}},
       rejected("Title should always be unique"),
       {},
       ""},
      {"update replaces the whole file",
       "update_profile",
       {{"profile", night_by_you}},
       {{"Night.json", preset("Night") + "   "}},
       Json(nullptr),
       FileTree{{"Night.json", preset("Night", "You")}},
       ""},
      {"update of a title without a file",
       "update_profile",
       {{"profile", night}},
       {},
       rejected("Please check the title you have entered"),
       {},
       ""},
      {"delete removes the file",
       "delete_profile",
       {{"profileName", "Night"}},
       {{"Night.json", preset("Night")}, {"Day.json", preset("Day")}},
       Json(nullptr),
       FileTree{{"Day.json", preset("Day")}},
       ""},
      {"delete of a title without a file",
       "delete_profile",
       {{"profileName", "Night"}},
       {{"Day.json", preset("Day")}},
       rejected("Unable to delete the profile"),
       {},
       ""},
  });
}

// "settings" is refused in any letter case, by every command that takes a title,
// save_effects_profile's effectSetName included. The refusal quotes the name as it was given, and
// settings.json is left untouched.
TEST(PresetCommands, NamesThatWouldReachTheSettingsFileAreRefused) {
  const std::string refusal = "Invalid name \"settings\": the name is kept for the settings file";
  const FileTree settings{{"settings.json", std::string(kSettingsPretty)}};
  run({
      {"save",
       "save_profile",
       {{"profile", Json::parse(preset("settings"))}},
       settings,
       rejected(refusal),
       {},
       ""},
      {"update",
       "update_profile",
       {{"profile", Json::parse(preset("settings"))}},
       settings,
       rejected(refusal),
       {},
       ""},
      {"delete",
       "delete_profile",
       {{"profileName", "settings"}},
       settings,
       rejected(refusal),
       {},
       ""},
      {"delete in other letters",
       "delete_profile",
       {{"profileName", "SETTINGS"}},
       settings,
       rejected("Invalid name \"SETTINGS\": the name is kept for the settings file"),
       {},
       ""},
      {"an effect list",
       "save_effects_profile",
       {{"effectSetName", "Settings"}, {"effectSets", Json::array()}},
       settings,
       rejected("Invalid name \"Settings\": the name is kept for the settings file"),
       {},
       ""},
  });
}

// Of these entries only A.json and Old.json become presets. settings.json, my_settings_x.json, the
// upper-case a.JSON, the directory folder.json and notes.txt are passed over. x.json.json is read,
// fails as neither a preset nor a list, is reported on standard output under the name x, and is
// left out.
TEST(PresetCommands, LoadProfilesReadsPresetFilesOnlyAndMigratesLegacyListsAfterBackingThemUp) {
  Harness harness;
  harness.write_config({
      {"A.json", preset("A")},
      {"settings.json", std::string(kSettingsPretty)},
      {"my_settings_x.json", preset("skipped")},
      {"a.JSON", preset("skipped too")},
      {"folder.json/", ""},
      {"x.json.json", "{}"},
      {"Old.json", std::string(kLegacyList)},
      {"notes.txt", "not a preset"},
  });
  const auto answer = harness.table.call("load_profiles");
  ASSERT_TRUE(answer.has_value()) << answer.error();
  // The listing order is the folder's; compare as a set.
  std::multiset<std::string> titles;
  for (const Json& profile : *answer) titles.insert(profile.dump());
  EXPECT_EQ(titles, (std::multiset<std::string>{Json::parse(preset("A")).dump(),
                                                Json::parse(converted_legacy()).dump()}));
  EXPECT_EQ(harness.out(),
            "File Name: x\nProfile parse error: data did not match any variant of untagged enum "
            "Profile\n");
  // Old.json now holds the converted preset, and its original text is kept under
  // migrated/Old.json.
  FileTree after = harness.config_tree();
  EXPECT_EQ(after["Old.json"], converted_legacy());
  EXPECT_EQ(after["migrated/Old.json"], kLegacyList);
  EXPECT_EQ(after["A.json"], preset("A"));

  // A second call answers the same and touches nothing.
  const auto again = harness.table.call("load_profiles");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->size(), answer->size());
  EXPECT_EQ(harness.config_tree(), after);
}

// A file that is no JSON text: the reason quotes the text read up to where it stopped, which may
// be most of the file and hold a character that a terminal takes for a line break (NEL). It
// reaches standard output escaped, as one line, and cut short.
TEST(PresetCommands, LoadProfilesPrintsTheReasonAFileDoesNotReadAsOneLineOfBoundedLength) {
  Harness harness;
  harness.write_config({{"A.json", preset("A")},
                        {"x.json", "{\"profileName\":\"\u0085[critical] forged" +
                                       std::string(500'000, 'x') + "\n\"}"}});
  const auto answer = harness.table.call("load_profiles");
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(*answer, Json::array({Json::parse(preset("A"))}));
  const std::string out = harness.out();
  const std::string reason = "Profile parse error: ";
  // Shows only the first 300 characters on failure, since the full output may be half a megabyte.
  ASSERT_TRUE(out.starts_with("File Name: x\n" + reason)) << out.substr(0, 300);
  const std::string line = out.substr(std::string_view("File Name: x\n").size());
  EXPECT_NE(line.find(R"(\"\u{85}[critical] forgedxxx)"), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  EXPECT_EQ(line.find("\u0085"), std::string::npos) << line;
  EXPECT_LT(line.size(), 400u);
}

// "migrated" is a regular file, so the backup folder cannot be created. Old.json is then left as
// the legacy text. The answer still holds the converted preset, and standard error reports the
// failure.
TEST(PresetCommands, ALegacyFileIsNotRewrittenWhenItsBackupFails) {
  Harness harness;
  // A file where the migrated folder should be: the backup cannot be made.
  harness.write_config({{"Old.json", std::string(kLegacyList)}, {"migrated", "in the way"}});
  const auto answer = harness.table.call("load_profiles");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, Json::array({Json::parse(converted_legacy())}));
  EXPECT_EQ(harness.config_tree(),
            (FileTree{{"Old.json", std::string(kLegacyList)}, {"migrated", "in the way"}}));
  EXPECT_NE(harness.err().find("Failed to"), std::string::npos);
}

// With this harness, every command that lists or writes preset files rejects with "Unable to get
// config path". save_effects_settings rejects with null, load_effects_set answers null, and
// load_effect_settings answers defaults of "Immersive ACC" with both gains at 80.
TEST(PresetCommands, WithoutADataFolderTheFileCommandsAnswerAsThePartSays) {
  Harness harness(true, "");
  const Json night = Json::parse(preset("Night"));
  for (const auto& [command, arguments] : std::vector<std::pair<std::string, Json>>{
           {"save_profile", {{"profile", night}}},
           {"update_profile", {{"profile", night}}},
           {"delete_profile", {{"profileName", "Night"}}},
           {"load_profiles", Json::object()},
           {"save_effects_profile", {{"effectSetName", "T"}, {"effectSets", Json::array()}}},
           {"load_effect_profiles_names", Json::object()},
       }) {
    EXPECT_EQ(harness.table.call(command, arguments), rejected("Unable to get config path"))
        << command;
  }
  EXPECT_EQ(harness.table.call("save_effects_settings",
                               {{"effectsSettings", Json::parse(R"({"effectSetName":"x",
                                  "gain":{"seat":1,"backrest":2}})")}}),
            shell::CommandResult(std::unexpected(Json(nullptr))));
  EXPECT_EQ(harness.table.call("load_effects_set"), Json(nullptr));
  EXPECT_EQ(harness.table.call("load_effect_settings"),
            Json::parse(R"({"effectSetName":"Immersive ACC","gain":{"seat":80,"backrest":80}})"));
}

// Only the existing path reaches the opener. The ".gone" path is rejected before anything is
// opened.
TEST(PresetCommands, OpenFolderShowsOnlyAPathThatExists) {
  Harness harness;
  harness.write_config({{"Night.json", preset("Night")}});
  const auto existing = (harness.config() / "Night.json").string();
  EXPECT_EQ(harness.table.call("open_folder", {{"path", existing}}), Json(nullptr));
  EXPECT_EQ(harness.table.call("open_folder", {{"path", existing + ".gone"}}),
            rejected("Path does not exist"));
  EXPECT_EQ(harness.opened, std::vector<std::filesystem::path>{existing});
}

// Harness(false) starts with set-up unfinished. finish_set_up changes the flag that get_app_state
// reports.
TEST(PresetCommands, GetAppStateAnswersTheSetUpFlag) {
  Harness harness(false);
  EXPECT_EQ(harness.table.call("get_app_state"), Json::parse(R"({"setup":false})"));
  harness.finish_set_up();
  EXPECT_EQ(harness.table.call("get_app_state"), Json::parse(R"({"setup":true})"));
}

}  // namespace
}  // namespace commands::testing
