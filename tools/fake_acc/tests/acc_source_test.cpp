#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "acc_game_pages.hpp"
#include "drive.hpp"
#include "telemetry/sources/acc.hpp"
#include "test_names.hpp"

namespace fake_acc {
namespace {

namespace acc = gaugelet::acc;
using namespace std::chrono_literals;
using telemetry::Clock;

// The pages of a running game, with the steady drive. A test thread keeps writing samples while
// the test itself changes the status, so both go through one lock.
struct RunningGame {
  RunningGame(bool ac_evo) : names(prefixed_page_names(testing::unique_prefix())), pages(names) {
    pages.write_static(ac_evo ? u"" : u"1.9");
    status = ac_evo ? 0 : 2;
    next_sample();
  }
  void next_sample() {
    std::lock_guard lock(mutex);
    Sample sample = steady_sample();
    sample.physics.packet_id = ++packet_id;
    pages.write_physics(sample.physics);
    pages.write_graphics({.packet_id = packet_id,
                          .status = status,
                          .completed_laps = sample.completed_laps,
                          .car_index = sample.car_index});
  }
  void set_status(std::int32_t new_status) {
    std::lock_guard lock(mutex);
    status = new_status;
    pages.write_status(new_status);
  }
  acc::PageNames names;
  GamePages pages;
  std::mutex mutex;
  std::int32_t status = 2;
  std::int32_t packet_id = 0;
};

// Polls until the source reports a session, or 2 s pass.
std::optional<telemetry::SessionInfo> poll_for_session(telemetry::TelemetrySource& source) {
  std::jthread loop([&](std::stop_token stop) { source.poll(stop); });
  const auto give_up = Clock::now() + 2s;
  while (Clock::now() < give_up && !source.session_slot().has_value())
    std::this_thread::sleep_for(10ms);
  return source.session_slot().get();
}

TEST(AccSource, PollingFindsTheGameAndSessionsConvertItsSamples) {
  struct Case {
    bool ac_evo;
    telemetry::Game game;
    float throttle;
  };
  for (const Case c : {Case{false, telemetry::Game::AssettoCorsaCompetizione, 0.6f},
                       Case{true, telemetry::Game::AssettoCorsaEvo, 0.f}}) {
    SCOPED_TRACE(c.ac_evo);
    RunningGame game(c.ac_evo);
    std::jthread writer([&](std::stop_token stop) {
      while (!stop.stop_requested()) {
        std::this_thread::sleep_for(3ms);
        game.next_sample();
      }
    });
    auto source = c.ac_evo ? telemetry::make_ac_evo_source(game.names)
                           : telemetry::make_acc_source(game.names);
    auto other = c.ac_evo ? telemetry::make_acc_source(game.names)
                          : telemetry::make_ac_evo_source(game.names);
    std::jthread other_loop([&](std::stop_token stop) { other->poll(stop); });

    const auto session = poll_for_session(*source);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(*session, (telemetry::SessionInfo{c.game, 0}));

    auto reader = source->open_session();
    auto fetched = reader->get_telemetry(Clock::now() + 1s);
    ASSERT_TRUE(std::holds_alternative<telemetry::Fetched>(fetched));
    const telemetry::CarState first = std::get<telemetry::Fetched>(fetched).state;
    EXPECT_EQ(first.speed_kph, 150.f);
    EXPECT_EQ(first.gear, 3);
    EXPECT_EQ(first.lap, 2u);
    EXPECT_EQ(first.yaw_delta, 30.f);
    EXPECT_EQ(first.driver_input.throttle_position, c.throttle);
    EXPECT_GT(first.ms_since_last_update, 0.0);

    fetched = reader->get_telemetry(Clock::now() + 1s);
    ASSERT_TRUE(std::holds_alternative<telemetry::Fetched>(fetched));
    EXPECT_EQ(std::get<telemetry::Fetched>(fetched).state.yaw_delta, 0.f);

    other_loop.request_stop();
    other_loop.join();
    EXPECT_FALSE(other->session_slot().has_value());
  }
}

TEST(AccSource, AGameOutOfItsDriveFailsTheFetchButKeepsTheReader) {
  RunningGame game(false);
  auto source = telemetry::make_acc_source(game.names);
  std::jthread writer([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      std::this_thread::sleep_for(3ms);
      game.next_sample();
    }
  });
  ASSERT_TRUE(poll_for_session(*source).has_value());
  auto reader = source->open_session();

  game.set_status(0);
  auto fetched = reader->get_telemetry(Clock::now() + 1s);
  ASSERT_TRUE(std::holds_alternative<telemetry::TelemetryError>(fetched));
  EXPECT_EQ(std::get<telemetry::TelemetryError>(fetched),
            (telemetry::TelemetryError{"could not get sim state",
                                       telemetry::TelemetryErrorKind::TelemetryReadError}));

  game.set_status(2);
  EXPECT_TRUE(std::holds_alternative<telemetry::Fetched>(reader->get_telemetry(Clock::now() + 1s)));
}

TEST(AccSource, AFetchThatOutlastsItsDeadlineDestroysTheReader) {
  RunningGame game(false);
  auto source = telemetry::make_acc_source(game.names);
  std::jthread writer([&](std::stop_token stop) {
    while (!stop.stop_requested() && !source->session_slot().has_value()) {
      std::this_thread::sleep_for(3ms);
      game.next_sample();
    }
  });
  ASSERT_TRUE(poll_for_session(*source).has_value());
  writer.join();  // the game stalls: no new packet ids from now on

  auto reader = source->open_session();
  auto fetched = reader->get_telemetry(Clock::now() + 50ms);
  // The game may have written once more after the polling loop's first sample.
  if (std::holds_alternative<telemetry::Fetched>(fetched))
    fetched = reader->get_telemetry(Clock::now() + 50ms);
  EXPECT_TRUE(std::holds_alternative<telemetry::FetchTimedOut>(fetched));
  EXPECT_EQ(std::get<telemetry::TelemetryError>(reader->get_telemetry(Clock::now() + 1s)).message,
            "No client");
}

TEST(AccSource, PollingStopsPromptlyWhileConnectedOrWaitingOnAStalledGame) {
  RunningGame game(false);  // connects, but never sends a second sample: the attempt waits
  auto source = telemetry::make_acc_source(game.names);
  for (auto settle : {10ms, 300ms, 700ms}) {
    SCOPED_TRACE(settle.count());
    std::jthread loop([&](std::stop_token stop) { source->poll(stop); });
    std::this_thread::sleep_for(settle);
    const auto asked = Clock::now();
    loop.request_stop();
    loop.join();
    EXPECT_LT(Clock::now() - asked, 100ms);
  }
}

}  // namespace
}  // namespace fake_acc
