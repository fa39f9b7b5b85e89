// What the file commands save reads back and is listed, a save never destroys a preset, and a
// file of the config folder that cannot be read (a FIFO, a huge file) never holds the window.
#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "logging/testing/log_capture.hpp"
#include "platform/read_file.hpp"
#include "platform/testing/fifo.hpp"

namespace commands::testing {
namespace {

using logging::testing::LogCapture;
using platform::testing::Fifo;

// Keys are in the order save_profile writes them. file_of below spells the same keys in the same
// order, so the two have to change together.
Json preset_json(std::string_view title, std::string author = "Me") {
  return {{"profileName", title},        {"version", 2},
          {"author", std::move(author)}, {"game", "AC"},
          {"tags", Json::array()},       {"isFavourite", false},
          {"effectSets", Json::array()}};
}
// The file save_profile writes for `preset`.
std::string file_of(const Json& preset) {
  // Only the title and the author are taken from the preset, through dump(), which quotes and
  // escapes them. Every other field is the fixed text that preset_json produces, so this helper
  // only fits presets built by it.
  return R"({"profileName":)" + preset["profileName"].dump() + R"(,"version":2,"author":)" +
         preset["author"].dump() + R"(,"game":"AC","tags":[],"isFavourite":false,"effectSets":[]})";
}
// Parsed once to pass as the effectSets argument. A successful save must still leave the raw
// kTrackList text in the file, byte for byte.
const Json kParsedTrackList = Json::parse(kTrackList);

// A multiset makes the listing order irrelevant while a duplicate title would still show. A
// rejected result yields an empty set.
std::multiset<std::string> titles_of(const shell::CommandResult& presets) {
  std::multiset<std::string> titles;
  if (presets) {
    for (const auto& preset : *presets) titles.insert(preset["profileName"].get<std::string>());
  }
  return titles;
}

TEST(SavedFiles, AnEffectListReplacesOnlyAnEffectListNeverAPreset) {
  const std::string night = file_of(preset_json("Night"));
  struct Case {
    std::string what;
    FileTree before;
    shell::CommandResult answer;
  };
  // A missing Night.json or one holding a bare list may be replaced. A preset, an object that is
  // no list, or a folder is refused with its reason. A FileTree key ending in "/" stands for a
  // folder.
  for (const Case& c : std::vector<Case>{
           {"no file yet", {}, Json(nullptr)},
           {"an effect list", {{"Night.json", "[]"}}, Json(nullptr)},
           {"a preset",
            {{"Night.json", night}},
            rejected("A preset is saved under the title \"Night\": an effect list cannot "
                     "replace it")},
           {"something else",
            {{"Night.json", "{\"notes\":1}"}},
            rejected("The file of \"Night\" holds no effect list: an effect list cannot replace "
                     "it")},
           {"a folder",
            {{"Night.json/", ""}},
            rejected("The file of \"Night\" cannot be read (not a regular file): an effect list "
                     "cannot replace it")},
       }) {
    SCOPED_TRACE(c.what);
    Harness harness;
    harness.write_config(c.before);
    EXPECT_EQ(harness.table.call("save_effects_profile",
                                 {{"effectSetName", "Night"}, {"effectSets", kParsedTrackList}}),
              c.answer);
    // After a refusal, the whole tree must equal what was written before, so nothing was created
    // beside the refused file either.
    if (c.answer) {
      EXPECT_EQ(harness.config_tree(), (FileTree{{"Night.json", std::string(kTrackList)}}));
    } else {
      EXPECT_EQ(harness.config_tree(), c.before);
    }
  }

  // Even after the refused save, load_profiles must answer the preset unchanged.
  SCOPED_TRACE("the preset is listed as it was");
  Harness harness;
  harness.write_config({{"Night.json", night}});
  (void)harness.table.call("save_effects_profile",
                           {{"effectSetName", "Night"}, {"effectSets", kParsedTrackList}});
  EXPECT_EQ(harness.table.call("load_profiles"), Json::array({preset_json("Night")}));
  // Listing the preset must not create a migrated folder in the config folder.
  EXPECT_FALSE(std::filesystem::exists(harness.config() / "migrated"));
}

TEST(SavedFiles, ATitleHoldingSettingsIsRefusedOnEveryWriteSoThatWhatIsSavedIsListed) {
  // Each title holds lowercase "settings" at a different place: at the end, at the start, and
  // between underscores.
  for (const std::string title : {"my settings", "settings backup", "old_settings_2"}) {
    SCOPED_TRACE(title);
    Harness harness;
    // A file of that title from before: update_profile finds it, and still refuses.
    const FileTree before{{title + ".json", file_of(preset_json(title))}};
    harness.write_config(before);
    // All three writing commands answer with this same text.
    const auto refusal = rejected("Invalid name \"" + title +
                                  "\": it contains \"settings\", and such files are "
                                  "not listed");
    EXPECT_EQ(harness.table.call("save_profile", {{"profile", preset_json(title)}}), refusal);
    EXPECT_EQ(harness.table.call("update_profile", {{"profile", preset_json(title, "You")}}),
              refusal);
    EXPECT_EQ(harness.table.call("save_effects_profile",
                                 {{"effectSetName", title}, {"effectSets", kParsedTrackList}}),
              refusal);
    // None of the three refusals touched the file that was already there.
    EXPECT_EQ(harness.config_tree(), before);
  }

  // The listings leave out only names holding "settings" in these letters.
  Harness harness;
  // With a capital S the title is saved, and both listings show it.
  EXPECT_EQ(harness.table.call("save_profile", {{"profile", preset_json("My Settings")}}),
            Json(nullptr));
  EXPECT_EQ(titles_of(harness.table.call("load_profiles")),
            std::multiset<std::string>{"My Settings"});
  EXPECT_EQ(harness.table.call("load_effect_profiles_names"), Json::array({"My Settings"}));
}

// The expected text takes its byte count from value.dump().size(). For these values that count
// equals the length of the text the command would write, as the comment above explains.
TEST(SavedFiles, WhatWouldBeTooLargeToReadBackIsNotSaved) {
  // The compact JSON of these is as long as their text here: plain ASCII, no fractions.
  const auto too_large = [](std::string_view what, const Json& value) {
    return rejected("The " + std::string(what) + " would be too large to save: " +
                    std::to_string(value.dump().size()) + " bytes, at most 1048576");
  };
  // 300 × 1024 = 307200 bytes. Four of them come to 1228800 bytes, which is over the 1048576
  // limit, while a single one stays under it (see the last save below).
  const std::string field(300 * 1024, 'a');
  Json huge = preset_json("Night");
  huge["tags"] = Json::array({field, field, field, field});
  Json huge_list = Json::array();
  for (int i = 0; i < 4; ++i) {
    huge_list.push_back({{"effectName", field},
                         {"activeZones", Json::array()},
                         {"relativeGain", 1.0},
                         {"customizations", nullptr}});
  }

  Harness harness;
  const FileTree before{{"Night.json", file_of(preset_json("Night"))}};
  harness.write_config(before);
  // update_profile is tried first, on the Night preset that exists. Then the title becomes Day, so
  // that save_profile is refused as a new file rather than as a clash with Night.
  EXPECT_EQ(harness.table.call("update_profile", {{"profile", huge}}), too_large("preset", huge));
  huge["profileName"] = "Day";
  EXPECT_EQ(harness.table.call("save_profile", {{"profile", huge}}), too_large("preset", huge));
  EXPECT_EQ(harness.table.call("save_effects_profile",
                               {{"effectSetName", "Day"}, {"effectSets", huge_list}}),
            too_large("effect list", huge_list));
  // The effect set name alone is four fields, 1228800 characters.
  const Json huge_settings = {{"effectSetName", field + field + field + field},
                              {"gain", {{"seat", 80}, {"backrest", 80}}}};
  EXPECT_EQ(harness.table.call("save_effect_settings", {{"effectsSettings", huge_settings}}),
            too_large("settings", huge_settings));
  EXPECT_EQ(harness.out(), "") << "settings too large to save are not printed either";
  // None of the four refusals wrote anything: the tree still holds only the Night preset.
  EXPECT_EQ(harness.config_tree(), before);

  // A single field of that size fits, and reads back.
  EXPECT_EQ(harness.table.call("save_profile", {{"profile", preset_json("Day", field)}}),
            Json(nullptr));
  // Both titles are listed, so the preset with the 307200-byte author was written and read back.
  EXPECT_EQ(titles_of(harness.table.call("load_profiles")),
            (std::multiset<std::string>{"Day", "Night"}));
}

// save_effects_settings answers a failure with null: the reason is in the log. Gains beyond a
// whole percent from 0 to 255 are refused by the dispatcher with the reader's text.
TEST(SavedFiles, SaveEffectsSettingsLogsWhyItFailed) {
  const auto settings = [](const std::string& name, int seat) {
    return Json{{"effectsSettings",
                 {{"effectSetName", name}, {"gain", {{"seat", seat}, {"backrest", 80}}}}}};
  };
  Harness harness;
  // 300 does not fit the 0 to 255 range. The dispatcher refuses it with the deserializer's own
  // text before the command runs.
  EXPECT_EQ(harness.table.call("save_effects_settings", settings("Night", 300)),
            rejected("command save_effects_settings: argument effectsSettings: invalid value: "
                     "integer `300`, expected u8"));
  // The capture starts here, so only the two failures below are counted.
  LogCapture log("app_lib::ui_commands");
  // A name of max_data_file_size characters by itself pushes the settings over the limit. The
  // command answers with an unexpected null rather than with the reason.
  const std::string huge(platform::max_data_file_size, 'n');
  EXPECT_EQ(harness.table.call("save_effects_settings", settings(huge, 80)),
            shell::CommandResult(std::unexpected(Json(nullptr))));
  // A folder named settings.json makes the write fail, and the system's error text is logged.
  std::filesystem::create_directory(harness.config() / "settings.json");
  EXPECT_EQ(harness.table.call("save_effects_settings", settings("Night", 80)),
            shell::CommandResult(std::unexpected(Json(nullptr))));
  const auto texts = log.texts();
  // Only the prefix of the first text is checked, because its byte count depends on
  // max_data_file_size.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(
      texts[0].starts_with("save_effects_settings: The settings would be too large to save: "))
      << texts[0];
  EXPECT_EQ(texts[1], "save_effects_settings: Is a directory");
}

// Each call must answer within a few seconds although a file it reads is a FIFO no one writes.
TEST(SavedFiles, AFifoOrAHugeFileInTheConfigFolderNeverHoldsTheWindow) {
  // load_effect_settings answers this default whenever settings.json cannot be read.
  const Json fallback =
      Json::parse(R"({"effectSetName":"Immersive ACC","gain":{"seat":80,"backrest":80}})");
  {
    SCOPED_TRACE("settings.json is a FIFO");
    Harness harness;
    const Fifo fifo(harness.config() / "settings.json");
    LogCapture log("app_lib::ui_commands");
    // fifo.finishes runs each call while the FIFO exists. A read that waited for a writer would
    // hold it, which is what the test watches for.
    EXPECT_EQ(fifo.finishes([&] { return harness.table.call("load_effect_settings"); }),
              shell::CommandResult(fallback));
    EXPECT_EQ(fifo.finishes([&] { return harness.table.call("load_effects_set"); }),
              shell::CommandResult(Json(nullptr)));
    // Each of the two commands skipped the FIFO and logged it once, hence the count of 2.
    EXPECT_EQ(log.count("Skipped " + (harness.config() / "settings.json").string() +
                        ": not a regular file"),
              2u);
  }
  {
    SCOPED_TRACE("the chosen effect set's file is a FIFO");
    Harness harness;
    harness.write_config(
        {{"settings.json", R"({"effectSetName":"Track","gain":{"seat":50,"backrest":60}})"}});
    // settings.json is readable and names Track, but Track.json is a FIFO. load_effects_set still
    // answers null instead of waiting.
    const Fifo fifo(harness.config() / "Track.json");
    EXPECT_EQ(fifo.finishes([&] { return harness.table.call("load_effects_set"); }),
              shell::CommandResult(Json(nullptr)));
  }
  {
    SCOPED_TRACE("a preset over 1 MiB");
    Harness harness;
    // An author of 2 × 1024 × 1024 characters puts Big.json over the 1048576-byte limit.
    const Json big = preset_json("Big", std::string(2 * 1024 * 1024, 'b'));
    harness.write_config({{"Big.json", file_of(big)}, {"A.json", file_of(preset_json("A"))}});
    LogCapture log("app_lib::ui_commands");
    // The oversized file is skipped with a single log line, while A is still listed.
    EXPECT_EQ(harness.table.call("load_profiles"), Json::array({preset_json("A")}));
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{"Skipped " + (harness.config() / "Big.json").string() +
                                       ": the file is larger than 1048576 bytes"});
  }
}

// A file name is the folder's, not the program's: it reaches the log and standard output escaped,
// so that no name can add a line of its own.
TEST(SavedFiles, ConfigFileNamesReachTheLogAndTheOutputEscaped) {
  // The forged name holds a newline followed by text shaped like a log line. escaped is the same
  // text with the newline written as a backslash and n.
  const std::string forged = "x\n[2026-01-01T00:00:00.000 critical app_lib] forged";
  const std::string escaped = R"(x\n[2026-01-01T00:00:00.000 critical app_lib] forged)";
  Harness harness;
  // One that is not a preset, one that is not UTF-8 text.
  harness.write_config({{forged + ".json", "{}"}, {forged + "\u2028.json", "\xff"}});
  LogCapture log("app_lib::ui_commands");
  EXPECT_EQ(harness.table.call("load_profiles"), Json::array());
  // "{}" is read but is no preset. Its escaped name and the parse error go to standard output.
  EXPECT_EQ(harness.out(), "File Name: " + escaped +
                               "\nProfile parse error: data did not match any variant of "
                               "untagged enum Profile\n");
  EXPECT_EQ(log.texts(),
            std::vector<std::string>{"Skipped " + harness.config().string() + "/" + escaped +
                                     R"(\u{2028}.json: stream did not contain valid UTF-8)"});
}

}  // namespace
}  // namespace commands::testing
