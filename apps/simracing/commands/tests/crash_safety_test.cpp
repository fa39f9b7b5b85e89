// Files stay whole when a write fails half-way, and names from the page never reach outside the
// config folder.
#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "platform/testing/file_size_limit.hpp"
#include "seat_fixture.hpp"

namespace commands::testing {
namespace {

std::string bare_preset(std::string_view title, std::string_view author) {
  return R"({"profileName":")" + std::string(title) + R"(","version":2,"author":")" +
         std::string(author) + R"(","game":"AC","tags":[],"isFavourite":false,"effectSets":[]})";
}

using platform::testing::FileSizeLimit;

TEST(CrashSafety, AWriteThatFailsBeforeTheRenameLeavesTheOldFileWhole) {
  Harness harness;
  const std::string old_preset = bare_preset("Night", "Me");
  const std::string old_settings = R"({"effectSetName":"Night","gain":{"seat":1,"backrest":2}})";
  harness.write_config({{"Night.json", old_preset}, {"settings.json", old_settings}});
  const FileTree before = harness.config_tree();
  const std::string long_author(400, 'a');
  {
    FileSizeLimit limit(64);
    EXPECT_EQ(harness.table.call("update_profile",
                                 {{"profile", Json::parse(bare_preset("Night", long_author))}}),
              rejected("File too large"));
    EXPECT_EQ(harness.table.call(
                  "save_effects_settings",
                  {{"effectsSettings",
                    {{"effectSetName", long_author}, {"gain", {{"seat", 1}, {"backrest", 2}}}}}}),
              shell::CommandResult(std::unexpected(Json(nullptr))));
    EXPECT_EQ(harness.table.call("save_profile",
                                 {{"profile", Json::parse(bare_preset("Day", long_author))}}),
              rejected("File too large"));
  }
  // The old files as they were, and no temporary file left behind.
  EXPECT_EQ(harness.config_tree(), before);
}

TEST(CrashSafety, SaveProfileNeverReplacesAFileThatAppearedMeanwhile) {
  Harness harness;
  // A dangling link where the preset would go: following it would create a file elsewhere.
  const auto elsewhere = harness.documents() / "elsewhere.json";
  std::filesystem::create_symlink(elsewhere, harness.config() / "Night.json");
  const auto answer =
      harness.table.call("save_profile", {{"profile", Json::parse(bare_preset("Night", "Me"))}});
  EXPECT_FALSE(answer.has_value());
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

// Each command that names a file after text from the page, with a name that would leave the
// config folder: refused with the name check's text, and nothing in the data folder changes.
TEST(CrashSafety, PathTraversalNamesAreRefusedByEveryCommandThatTakesAName) {
  const std::vector<std::string> names{"../escaped", "..",       "a/../../b", "..\\b",
                                       "C:evil",     "/tmp/abs", "NUL",       "dot."};
  for (const std::string& name : names) {
    Harness harness;
    ScriptedSeat seat;
    seat.install(harness);
    harness.write_config({{"Night.json", bare_preset("Night", "Me")}});
    write_file(harness.data() / "escaped.json", bare_preset("escaped", "outside"));
    write_file(harness.documents() / "b.json", bare_preset("b", "outside"));
    const FileTree before = tree_of(harness.documents());
    const Json profile = Json::parse(bare_preset(name, "Me"));
    const Json gain = {{"seat", 50}, {"backrest", 50}};
    struct Call {
      std::string command;
      Json arguments;
    };
    for (const Call& call : std::vector<Call>{
             {"save_profile", {{"profile", profile}}},
             {"update_profile", {{"profile", profile}}},
             {"delete_profile", {{"profileName", name}}},
             {"save_effects_profile", {{"effectSetName", name}, {"effectSets", Json::array()}}},
             {"set_current_effect_set", {{"effectSetName", name}, {"gain", gain}}},
         }) {
      SCOPED_TRACE(call.command + " " + name);
      const auto answer = harness.table.call(call.command, call.arguments);
      ASSERT_FALSE(answer.has_value());
      EXPECT_TRUE(answer.error().get<std::string>().starts_with("Invalid name")) << answer.error();
      EXPECT_EQ(tree_of(harness.documents()), before);
    }
  }
}

}  // namespace
}  // namespace commands::testing
