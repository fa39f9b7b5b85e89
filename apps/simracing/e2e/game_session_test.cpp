// A running game (the fake ACC on its real shared-memory pages): the page is told, the car's state
// streams to it and the seat plays the engine; the game ends, and a new start is found again.
#include <cmath>
#include <nlohmann/json.hpp>

#include "concurrency/testing/eventually.hpp"
#include "fake_game.hpp"
#include "scenario.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kGameNotice = "Assetto Corsa Competizione is running!";

class GameSession : public Scenario {
 protected:
  nlohmann::json game_id() {
    const auto answer = page().invoke("get_game_id");
    return answer ? *answer : nlohmann::json(answer.error());
  }
};

TEST_F(GameSession, DetectedStreamedPlayedThenEndedAndFoundAgain) {
  ASSERT_TRUE(open_home());
  ASSERT_TRUE(page().collect("car_state"));
  EXPECT_EQ(game_id(), (nlohmann::json{{"ok", false}, {"error", "No session info"}}));

  auto game = std::make_unique<FakeAcc>();
  ASSERT_TRUE(game->running());
  // The page asks every 5 s which game runs.
  ASSERT_TRUE(page().wait_for_text(kGameNotice, 20s));
  EXPECT_EQ(game_id(), (nlohmann::json{{"ok", true}, {"value", "ACC"}}));
  ASSERT_TRUE(page().wait_until("return (window.__e2e_events.car_state ?? []).length > 10;"));
  const auto states = page().collected("car_state");
  ASSERT_TRUE(states.has_value()) << states.error();
  EXPECT_EQ(states->back().value("rpm", 0), 6000) << states->back();
  // The page's gear 4 is third gear: the game counts reverse as 0 and neutral as 1.
  EXPECT_EQ(states->back().value("gear", 0), 3) << states->back();

  // The engine at 6000 rpm: 100 Hz on its four zones, the front seat at 0.4 and the lower
  // backrest at 0.6 of the same gain. The other channels carry the wheel slip (42 Hz), whose
  // skirt reaches 100 Hz only faintly.
  ASSERT_NO_FATAL_FAILURE(expect_zone_ratios(
      100, 500ms, {.backrest_to_front = 0.6 / 0.4, .tolerance = 0.1, .others_below = 1.0 / 4}));
  screenshot("game-running");

  // The game ends: no session, the notice goes, the seat falls silent.
  game->stop();
  EXPECT_TRUE(concurrency::testing::eventually([&] { return game_id()["ok"] == false; }, 15s))
      << game_id();
  EXPECT_TRUE(concurrency::testing::eventually([&] { return !page().shows(kGameNotice); }, 15s));
  const auto [quiet, quiet_levels] = levels_until([](const ChannelLevels& l) { return silent(l); });
  EXPECT_TRUE(quiet) << describe(quiet_levels);
  screenshot("game-ended");

  // The search goes on: the game started again is found again.
  game = std::make_unique<FakeAcc>();
  EXPECT_TRUE(concurrency::testing::eventually(
      [&] {
        return game_id() == nlohmann::json{{"ok", true}, {"value", "ACC"}};
      },
      20s))
      << game_id();
}

}  // namespace
}  // namespace e2e
