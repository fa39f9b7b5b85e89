// open_folder through the dispatcher: the data folder and the paths the page was handed open,
// nothing else does, and nothing else is even looked at.
#include <gtest/gtest.h>

#include "command_harness.hpp"

namespace commands::testing {
namespace {

const std::string kNotHanded =
    "Only the program's data folder and the files it exported or recorded open";

const Json kPreset =
    Json::parse(R"({"profileName":"Night","version":2,"author":"Me","game":"AC","tags":[],)"
                R"("isFavourite":false,"effectSets":[]})");

struct FolderCase {
  std::string path;
  shell::CommandResult answer;
};

void expect_answers(CommandTable& table, const std::vector<FolderCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(table.call("open_folder", {{"path", c.path}}), c.answer) << c.path;
  }
}

TEST(OpenFolder, ShowsTheDataFolderAndExportedFilesOnly) {
  Harness harness;
  harness.write_config({{"Night.json", kPreset.dump()}, {"migrated/", ""}});
  const auto exported = harness.documents() / "exports" / "Night.json";
  const auto beside = harness.documents() / "exports" / "Other.json";
  write_file(beside, "{}");
  harness.dialogs().answer_next(exported);
  ASSERT_EQ(harness.table.call("download_profile", {{"profile", kPreset}}), Json(nullptr));
  harness.finish_dialogs();
  ASSERT_EQ(harness.events.payloads_of("download_profile"),
            std::vector<Json>{Json(exported.string())});

  const std::string data = harness.data().string();
  const std::vector<FolderCase> cases{
      {data, Json(nullptr)},
      {harness.config().string(), Json(nullptr)},
      {(harness.config() / "migrated").string(), Json(nullptr)},
      {(harness.config() / "Night.json").string(), Json(nullptr)},
      {exported.string(), Json(nullptr)},
      // A file the page was never told of, wherever it is and whether or not it exists: the
      // answer is the same, so the page cannot probe the file system.
      {"/etc/shadow", rejected(kNotHanded)},
      {"/etc/no-such-file", rejected(kNotHanded)},
      {beside.string(), rejected(kNotHanded)},
      {harness.documents().string(), rejected(kNotHanded)},
      {data + "/../" + "exports", rejected(kNotHanded)},
      {data + "/config/../../../../../etc/shadow", rejected(kNotHanded)},
      {data + "x", rejected(kNotHanded)},
      {"config/Night.json", rejected(kNotHanded)},
      {"", rejected(kNotHanded)},
      // The system would look only up to the NUL, at a path that is allowed and exists.
      {exported.string() + std::string(1, '\0') + "/../../../../etc/shadow",
       rejected("The path contains a NUL character")},
      {(harness.config() / "Night.json").string() + std::string(1, '\0') + "/../x",
       rejected("The path contains a NUL character")},
      // Allowed, but gone.
      {(harness.config() / "Gone.json").string(), rejected("Path does not exist")},
  };
  expect_answers(harness.table, cases);
  EXPECT_EQ(harness.opened, (std::vector<std::filesystem::path>{
                                data, harness.config(), harness.config() / "migrated",
                                harness.config() / "Night.json", exported}));

  // A handed path that is gone says so.
  std::filesystem::remove(exported);
  EXPECT_EQ(harness.table.call("open_folder", {{"path", exported.string()}}),
            rejected("Path does not exist"));
  EXPECT_EQ(harness.opened.size(), 5u);
}

TEST(OpenFolder, LinksAreJudgedByWhereTheyLead) {
  Harness harness;
  const auto outside = harness.documents() / "outside";
  write_file(outside / ".ssh" / "id", "key");
  const auto exported = harness.documents() / "exports" / "Night.json";
  std::filesystem::create_directories(exported.parent_path());
  harness.dialogs().answer_next(exported);
  ASSERT_EQ(harness.table.call("download_profile", {{"profile", kPreset}}), Json(nullptr));
  harness.finish_dialogs();
  ASSERT_TRUE(std::filesystem::exists(exported));

  std::filesystem::create_directory_symlink(outside, harness.config() / "shared-presets");
  std::filesystem::create_directory_symlink("/etc", harness.data() / "etc");
  std::filesystem::create_directory_symlink(harness.config(), harness.data() / "settings");
  std::filesystem::create_symlink(exported, harness.config() / "exported.json");
  std::filesystem::create_symlink(outside / "gone", harness.config() / "dangling");

  const std::string config = harness.config().string();
  const std::string data = harness.data().string();
  const std::vector<FolderCase> cases{
      {config + "/shared-presets", rejected(kNotHanded)},
      {config + "/shared-presets/", rejected(kNotHanded)},
      {config + "/shared-presets/.ssh", rejected(kNotHanded)},
      {config + "/shared-presets/.ssh/id", rejected(kNotHanded)},
      // What lies beyond a link is not probed: a missing file there is answered alike.
      {config + "/shared-presets/no-such-file", rejected(kNotHanded)},
      {config + "/dangling", rejected(kNotHanded)},
      {data + "/etc", rejected(kNotHanded)},
      {data + "/etc/", rejected(kNotHanded)},
      {data + "/etc/passwd", rejected(kNotHanded)},
      {data + "/settings/../..", rejected(kNotHanded)},
      // A link that stays inside, and one that leads to a handed file, open where they lead.
      {data + "/settings/../config/", Json(nullptr)},
      {config + "/exported.json", Json(nullptr)},
  };
  expect_answers(harness.table, cases);
  EXPECT_EQ(harness.opened, (std::vector<std::filesystem::path>{harness.config(), exported}));

  // A handed file replaced by a link to somewhere else is judged by where the link leads.
  std::filesystem::remove(exported);
  std::filesystem::create_symlink(outside / ".ssh" / "id", exported);
  EXPECT_EQ(harness.table.call("open_folder", {{"path", exported.string()}}), rejected(kNotHanded));
  std::filesystem::remove(exported);
  std::filesystem::create_symlink(harness.config(), exported);
  EXPECT_EQ(harness.table.call("open_folder", {{"path", exported.string()}}), Json(nullptr));
  EXPECT_EQ(harness.opened.back(), harness.config());
}

// A path the system could not open (longer than its PATH_MAX) is refused before any work; one
// within it is resolved part by part, however many parts it has.
TEST(OpenFolder, APathLongerThanTheSystemTakesIsRefusedAtOnce) {
  Harness harness;
  const std::string config = harness.config().string();
  const auto repeated_to = [](std::string path, std::string_view part, std::size_t length) {
    while (path.size() + part.size() <= length) path += part;
    return path;
  };
  const auto too_long = [](std::size_t length) {
    return rejected("The path is longer than the system takes: " + std::to_string(length) +
                    " bytes, at most 4095");
  };
  const std::vector<FolderCase> cases{
      {repeated_to("", "/a", 10 * 1024 * 1024), too_long(10 * 1024 * 1024)},
      {repeated_to("", "/a", 4096), too_long(4096)},
      {repeated_to("", "/a", 4095), rejected(kNotHanded)},
      {repeated_to("", "/..", 4095), rejected(kNotHanded)},
      {repeated_to(config, "/.", 4095), Json(nullptr)},
      // Parts where nothing is, each taken back: judged as the config folder, which the system
      // does not find by this path.
      {repeated_to(config, "/a/..", 4095), rejected("Path does not exist")},
      {repeated_to(config + "/a/b/c", "/..", 4095), rejected(kNotHanded)},
  };
  expect_answers(harness.table, cases);
  EXPECT_EQ(harness.opened, std::vector<std::filesystem::path>{harness.config()});
}

TEST(OpenFolder, ACancelledOrFailedExportHandsNothing) {
  Harness harness;
  const auto unwritable = harness.documents() / "no such folder" / "Night.json";
  harness.dialogs().answer_next(std::nullopt);
  harness.dialogs().answer_next(unwritable);
  ASSERT_EQ(harness.table.call("download_profile", {{"profile", kPreset}}), Json(nullptr));
  ASSERT_EQ(harness.table.call("download_profile", {{"profile", kPreset}}), Json(nullptr));
  harness.finish_dialogs();
  std::filesystem::create_directories(unwritable);  // it exists now, but was never handed
  EXPECT_EQ(harness.table.call("open_folder", {{"path", unwritable.string()}}),
            rejected(kNotHanded));
  EXPECT_TRUE(harness.opened.empty());
}

}  // namespace
}  // namespace commands::testing
