// A preset made, edited, exported and imported again through the pages, with the file dialogs of
// the real dialog service answered from the scenario's script: each step checked on disk.
#include <fstream>
#include <nlohmann/json.hpp>

#include "concurrency/testing/eventually.hpp"
#include "scenario.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class PresetFiles : public Scenario {
 protected:
  fs::path preset_file(const std::string& title) const {
    return config_folder() / (title + ".json");
  }
  // Waits until the preset file of `title` holds `field` == `value`; its content.
  nlohmann::json preset_once(const std::string& title, const std::string& field,
                             const nlohmann::json& value) {
    nlohmann::json preset;
    concurrency::testing::eventually([&] {
      preset = read_json(preset_file(title));
      return preset.is_object() && preset.contains(field) && preset[field] == value;
    });
    return preset;
  }
};

TEST_F(PresetFiles, CreatedEditedExportedAndImportedAgain) {
  ASSERT_TRUE(open_home());
  ASSERT_TRUE(page().choose("Preset kind", "Custom"));
  ASSERT_TRUE(page().wait_for_text("Immersive AC GT"));

  // Created through the form.
  ASSERT_TRUE(page().click("create"));
  ASSERT_TRUE(page().wait_for_text("New Preset"));
  ASSERT_TRUE(page().type("Title", "Rain Night"));
  ASSERT_TRUE(page().type("Author", "Ana"));
  ASSERT_TRUE(page().choose("Game", "Assetto Corsa Competizione"));
  ASSERT_TRUE(page().type("Tag", "wet", "Enter"));
  ASSERT_TRUE(page().wait_for_text("wet"));
  screenshot("new-preset");
  ASSERT_TRUE(page().click("Save"));
  ASSERT_TRUE(page().wait_for_text("General Setup"));
  const auto created = preset_once("Rain Night", "author", "Ana");
  EXPECT_EQ(created["profileName"], "Rain Night");
  EXPECT_EQ(created["game"], "ACC");
  EXPECT_EQ(created["tags"], nlohmann::json::array({"wet"}));

  // Picked from the list and edited.
  ASSERT_TRUE(page().click("Rain Night"));
  ASSERT_TRUE(page().wait_for_text("Ana"));
  ASSERT_TRUE(page().click("Edit"));
  ASSERT_TRUE(page().wait_for_text("Edit Preset"));
  ASSERT_TRUE(page().type("Author", "Bo"));
  ASSERT_TRUE(page().click("Save"));
  ASSERT_TRUE(page().wait_for_text("General Setup"));
  const auto edited = preset_once("Rain Night", "author", "Bo");
  auto expected_edit = created;
  expected_edit["author"] = "Bo";
  EXPECT_EQ(edited, expected_edit);

  // Exported where the save dialog points: the same preset, and the page says where it went.
  const fs::path exported = folder() / "exports" / "Rain Night.json";
  fs::create_directories(exported.parent_path());
  answer_dialog("save " + exported.string());
  ASSERT_TRUE(page().wait_for_text("Bo"));
  ASSERT_TRUE(page().click("Export"));
  ASSERT_TRUE(page().wait_for_text("Export successfull"));
  screenshot("exported");
  EXPECT_EQ(read_json(exported), read_json(preset_file("Rain Night")));

  // Imported into a new preset: a file that is no preset is refused, a cancelled dialog changes
  // nothing, the exported file fills the form.
  const fs::path not_a_preset = folder() / "exports" / "notes.json";
  std::ofstream(not_a_preset) << R"({"title": "not a preset"})";
  ASSERT_TRUE(page().click("create"));
  ASSERT_TRUE(page().wait_for_text("New Preset"));
  answer_dialog("open " + not_a_preset.string());
  ASSERT_TRUE(page().click("Import File"));
  ASSERT_TRUE(page().wait_for_text("Import failed"));
  screenshot("import-failed");
  answer_dialog("open");
  ASSERT_TRUE(page().click("Import File"));
  answer_dialog("open " + exported.string());
  ASSERT_TRUE(page().click("Import File"));
  ASSERT_TRUE(page().wait_until(
      "const title = e2e.field('Title'); return title && title.value === 'Rain Night';"));
  ASSERT_TRUE(page().type("Title", "Rain Night Copy"));
  screenshot("imported");
  ASSERT_TRUE(page().click("Save"));
  ASSERT_TRUE(page().wait_for_text("General Setup"));
  auto copy = read_json(exported);
  copy["profileName"] = "Rain Night Copy";
  EXPECT_EQ(preset_once("Rain Night Copy", "profileName", "Rain Night Copy"), copy);
  EXPECT_EQ(read_json(preset_file("Rain Night")), edited);
  EXPECT_TRUE(logged("scripted open dialog answered cancel"));
}

}  // namespace
}  // namespace e2e
