// The next start plays what the home page shows: the custom preset picked before the window closed
// is what the seat plays in the next start's session, without picking it again.
#include <fstream>

#include "concurrency/testing/eventually.hpp"
#include "scenario.hpp"

namespace e2e {
namespace {

// A preset without effects: a seat that plays it stays silent in any session.
constexpr const char* kQuietPreset =
    R"({"profileName":"Quiet","version":2,"author":"Me","game":"ACC","tags":[],)"
    R"("isFavourite":false,"effectSets":[]})";

class NextStart : public Scenario {};

TEST_F(NextStart, PlaysTheCustomPresetPickedBeforeTheWindowClosed) {
  std::ofstream(config_folder() / "Quiet.json") << kQuietPreset;
  ASSERT_TRUE(open_home());
  ASSERT_TRUE(page().choose("Preset kind", "Custom"));
  ASSERT_TRUE(page().click("Quiet"));
  ASSERT_TRUE(concurrency::testing::eventually([&] {
    const auto settings = read_json(config_folder() / "settings.json");
    return settings.is_object() && settings.value("effectSetName", "") == "Quiet";
  }));

  ASSERT_NO_FATAL_FAILURE(restart_program());
  ASSERT_TRUE(page().wait_for_text("General Setup"));
  ASSERT_TRUE(page().wait_for_text("Quiet"));

  // A session whose engine the default set plays on channels 0 to 3, its car states streaming.
  ASSERT_TRUE(page().collect("car_state"));
  ASSERT_TRUE(play_test_recording("Engine"));
  ASSERT_TRUE(concurrency::testing::eventually([&] {
    const auto states = page().collected("car_state");
    return states && states->size() > 10;
  }));
  const auto [sounded, levels] =
      levels_until([](const ChannelLevels& l) { return !silent(l); }, std::chrono::seconds(3));
  EXPECT_FALSE(sounded) << describe(levels);

  // The same session sounds once a preset with effects is picked: the silence was the preset's.
  ASSERT_TRUE(open_home());
  ASSERT_TRUE(page().click("Immersive AC GT"));
  const auto [sounding, loud] = levels_until([](const ChannelLevels& l) { return !silent(l); });
  EXPECT_TRUE(sounding) << describe(loud);
}

}  // namespace
}  // namespace e2e
