// The built-in test recordings played from the developer page: each effect's tone reaches the
// seat's channels its zones name, and stops with the recording.
#include <cmath>
#include <nlohmann/json.hpp>

#include "concurrency/testing/eventually.hpp"
#include "scenario.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class TestRecording : public Scenario {};

TEST_F(TestRecording, AbsAndEngineToneOnTheChannelsOfTheirZones) {
  ASSERT_TRUE(open_home());
  ASSERT_TRUE(page().collect("car_state"));

  // ABS (44 Hz) of the built-in Immersive set: front seat zones at 0.9, lower backrest at 0.2,
  // both at the same gain.
  ASSERT_TRUE(play_test_recording("ABS"));
  const auto abs_playing = levels_until([](const ChannelLevels& l) { return l[0] > 0.01; });
  ASSERT_TRUE(abs_playing.first) << describe(abs_playing.second);
  ASSERT_NO_FATAL_FAILURE(expect_zone_ratios(
      44, 1000ms, {.backrest_to_front = 0.2 / 0.9, .tolerance = 0.05, .others_below = 1.0 / 20}));
  screenshot("abs");

  ASSERT_TRUE(page().click_beside("Play ABS", "Stop"));
  const auto stopped = levels_until([](const ChannelLevels& l) { return silent(l); });
  EXPECT_TRUE(stopped.first) << describe(stopped.second);

  // Engine: the car's rpm as the tone's frequency (rpm / 60), on the four engine zones only.
  ASSERT_TRUE(page().click_beside("Play Engine", "Start"));
  const auto engine = levels_until([](const ChannelLevels& l) {
    return sounding_exactly(l, {0, 1, 2, 3});
  });
  EXPECT_TRUE(engine.first) << describe(engine.second);
  double heard = 0;
  double expected = 0;
  EXPECT_TRUE(concurrency::testing::eventually(
      [&] {
        const auto states = page().collected("car_state");
        if (!states || states->empty()) return false;
        expected = states->back().value("rpm", 0.0) / 60.0;
        heard = strongest_frequency(2, 20, 160);
        return expected > 20 && std::abs(heard - expected) <= 3 + expected * 0.05;
      },
      15s))
      << "heard " << heard << " Hz, the car's rpm gives " << expected << " Hz";
  screenshot("engine");
  ASSERT_TRUE(page().click_beside("Play Engine", "Stop"));
  const auto engine_stopped = levels_until([](const ChannelLevels& l) { return silent(l); });
  EXPECT_TRUE(engine_stopped.first) << describe(engine_stopped.second);
}

}  // namespace
}  // namespace e2e
