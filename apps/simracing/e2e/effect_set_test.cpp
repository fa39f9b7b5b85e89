// The effect set switched and an effect tuned through the pages while the engine recording
// plays: the seat's channels follow the zones of whatever set is applied.
#include <string>
#include <tuple>

#include "scenario.hpp"

namespace e2e {
namespace {

class EffectSet : public Scenario {
 protected:
  // Waits until exactly `channels` sound.
  ::testing::AssertionResult sounding(std::initializer_list<int> channels) {
    const auto [held, last] = levels_until(
        [&](const ChannelLevels& levels) { return sounding_exactly(levels, channels); });
    if (held) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "channel levels " << describe(last);
  }
};

TEST_F(EffectSet, SwitchedAndTunedThroughThePages) {
  ASSERT_TRUE(open_home());
  ASSERT_TRUE(play_test_recording("Engine"));
  ASSERT_TRUE(open_home());

  // The built-in Immersive set: the engine on the front seat and the lower backrest (channels 0
  // to 3). Competitive has no engine at all.
  ASSERT_TRUE(sounding({0, 1, 2, 3}));
  ASSERT_TRUE(page().choose("Preset kind", "Competitive"));
  const auto [quiet, quiet_levels] = levels_until([](const ChannelLevels& l) { return silent(l); });
  EXPECT_TRUE(quiet) << describe(quiet_levels);

  // A custom preset: its engine on the same four zones.
  ASSERT_TRUE(page().choose("Preset kind", "Custom"));
  ASSERT_TRUE(page().click("Immersive AC GT"));
  ASSERT_TRUE(sounding({0, 1, 2, 3}));
  screenshot("custom-preset");

  // Tuned: on the seat, only its middle right zone (channel 5); off on the backrest.
  ASSERT_TRUE(page().click("adjust"));
  ASSERT_TRUE(page().wait_for_text("Turn effects on/off"));
  ASSERT_TRUE(page().click_beside("Engine", "Tune"));
  ASSERT_TRUE(page().wait_for_text("Middle Right"));
  for (const auto& [corner, field, percent] :
       {std::tuple{"top-left", "Top Left value", "0"},
        std::tuple{"top-right", "Top Right value", "0"},
        std::tuple{"middle-right", "Middle Right value", "100"}}) {
    ASSERT_TRUE(page().double_click(std::string("[data-testid=\"corner-") + corner +
                                    "\"] [data-testid=\"percent-value\"]"));
    ASSERT_TRUE(page().type(field, percent, "Enter"));
  }
  screenshot("tune-engine");
  ASSERT_TRUE(page().click("Done"));
  ASSERT_TRUE(page().wait_for_text("Turn effects on/off"));
  ASSERT_TRUE(page().click("Back"));
  ASSERT_TRUE(page().wait_until(
      "return window.location.pathname === '/effects/back/' && "
      "document.querySelector('[role=switch][aria-label=\"Engine\"]')?.dataset.state === "
      "'checked';"));
  ASSERT_TRUE(page().click("Engine"));
  ASSERT_TRUE(page().wait_until(
      "return document.querySelector('[role=switch][aria-label=\"Engine\"]')?.dataset.state === "
      "'unchecked';"));
  screenshot("back-engine-off");
  ASSERT_TRUE(page().click("Save"));
  ASSERT_TRUE(page().wait_for_text("General Setup"));
  ASSERT_TRUE(sounding({5}));
}

}  // namespace
}  // namespace e2e
