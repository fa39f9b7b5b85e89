// First start: the tour opens by itself; without a seat board its connection test says so; the
// home page shows the built-in presets, and the settings and the default presets are on disk.
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "concurrency/testing/eventually.hpp"
#include "scenario.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::set<std::string> kDefaultPresets{"Immersive AC GT", "Competitive AC GT",
                                            "Immersive AC Street Cars"};

class FirstStart : public Scenario {};

TEST_F(FirstStart, TakesTheTourThenShowsTheBuiltInPresetsWrittenOnDisk) {
  ASSERT_TRUE(page().wait_for_text("Start Tour"));
  EXPECT_EQ(page().path(), "/on-boarding/");
  screenshot("tour");

  // No seat board: the connection test ends "Not Connected" and the tour stays at its first step.
  ASSERT_TRUE(page().click("Test connection"));
  ASSERT_TRUE(page().wait_for_text("Not Connected"));
  EXPECT_TRUE(page().shows("1/5"));
  screenshot("tour-not-connected");

  // What the first start wrote: the settings and one file per default preset, nothing else.
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(config_folder())) {
    files.insert(entry.path().filename().string());
  }
  std::set<std::string> expected{"settings.json"};
  for (const auto& title : kDefaultPresets) expected.insert(title + ".json");
  EXPECT_EQ(files, expected);
  EXPECT_EQ(read_json(config_folder() / "settings.json"),
            (nlohmann::json{{"effectSetName", "INTERNAL:IMMERSIVE"},
                            {"gain", {{"seat", 80}, {"backrest", 80}}}}));
  for (const auto& title : kDefaultPresets) {
    const auto preset = read_json(config_folder() / (title + ".json"));
    EXPECT_EQ(preset.value("profileName", ""), title);
    EXPECT_EQ(preset.value("author", ""), "Powered by Brannoc!") << title;
    EXPECT_FALSE(preset.value("effectSets", nlohmann::json::array()).empty()) << title;
  }

  // Home through the menu: the built-in Immersive set at 80 %, and no board connected.
  ASSERT_TRUE(page().click("Menu"));
  ASSERT_TRUE(page().click("SETUP"));
  ASSERT_TRUE(page().wait_for_text("General Setup"));
  EXPECT_TRUE(page().shows("Immersive"));
  EXPECT_TRUE(page().shows("Powered by Brannoc!"));
  EXPECT_TRUE(page().shows("80%"));
  EXPECT_TRUE(page().shows("No Connection"));
  screenshot("home");

  // The custom presets are the default ones; choosing the kind applies the first and stores it.
  ASSERT_TRUE(page().choose("Preset kind", "Custom"));
  for (const auto& title : kDefaultPresets) {
    EXPECT_TRUE(page().wait_for_text(title)) << title;
  }
  screenshot("home-custom");
  ASSERT_TRUE(concurrency::testing::eventually([&] {
    return kDefaultPresets.contains(
        read_json(config_folder() / "settings.json").value("effectSetName", ""));
  })) << read_json(config_folder() / "settings.json");
}

}  // namespace
}  // namespace e2e
