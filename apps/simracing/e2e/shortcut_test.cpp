// Pause and play through the global shortcut while a recording plays, and the connection badge
// of a seat whose board is not plugged in.
#include <nlohmann/json.hpp>

#include "key_press.hpp"
#include "scenario.hpp"

namespace e2e {
namespace {

const std::vector<std::string> kEffectsShortcut{"Control_L", "Shift_L", "e"};

class Shortcut : public Scenario {};

TEST_F(Shortcut, PausesAndPlaysTheEffectsAndTheBadgeShowsNoBoard) {
  ASSERT_TRUE(open_home());
  // No board: the badge says so; a click on it shows the retry, which the service does itself.
  ASSERT_TRUE(page().wait_for_text("No Connection"));
  ASSERT_TRUE(page().click("Reconnect"));
  ASSERT_TRUE(page().wait_for_text("Reconnecting ..."));
  screenshot("badge-reconnecting");

  ASSERT_TRUE(play_test_recording("Engine"));
  ASSERT_TRUE(open_home());
  const auto playing = [](const ChannelLevels& l) { return sounding_exactly(l, {0, 1, 2, 3}); };
  const auto quiet = [](const ChannelLevels& l) { return silent(l); };
  auto [sounds, levels_seen] = levels_until(playing);
  ASSERT_TRUE(sounds) << describe(levels_seen);
  // The home page registers the shortcut when it opens.
  ASSERT_TRUE(page().wait_until(R"JS(
    const done = window.__DREVANE__.invoke('plugin:global-shortcut|is_registered',
                                           { shortcut: 'CommandOrControl+Shift+E' });
    done.then((registered) => { window.__e2e_registered = registered; });
    return window.__e2e_registered === true;
  )JS"));

  // The first press pauses, the next plays again, and so on.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(press_keys(kEffectsShortcut));
    std::tie(sounds, levels_seen) = levels_until(quiet);
    EXPECT_TRUE(sounds) << "paused: " << describe(levels_seen);
    if (round == 0) screenshot("paused");
    ASSERT_TRUE(press_keys(kEffectsShortcut));
    std::tie(sounds, levels_seen) = levels_until(playing);
    EXPECT_TRUE(sounds) << "playing again: " << describe(levels_seen);
  }
  EXPECT_TRUE(logged("Paused effects"));
  EXPECT_TRUE(logged("Play effects"));
  screenshot("playing");
}

}  // namespace
}  // namespace e2e
