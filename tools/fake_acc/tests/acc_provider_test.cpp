// The whole road with the fake game as a separate process: the provider finds the game, announces
// the session, broadcasts converted car states and ends the session when the game goes away.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "acc_game_pages.hpp"
#include "fake_common/testing/child_process.hpp"
#include "fake_common/testing/step_session.hpp"
#include "telemetry/provider.hpp"
#include "telemetry/sources/acc.hpp"
#include "test_names.hpp"

namespace fake_acc {
namespace {

using namespace std::chrono_literals;
using fake_common::testing::ChildProcess;
using telemetry::Clock;
using telemetry::TelemetryMessage;

// The next message of the given kind within `timeout`, skipping others.
template <typename Wanted>
std::optional<Wanted> next_of(telemetry::TelemetryProvider::Receiver& receiver,
                              Clock::duration timeout) {
  const auto give_up = Clock::now() + timeout;
  while (Clock::now() < give_up) {
    auto polled = receiver.recv_for(give_up - Clock::now());
    if (auto* message = std::get_if<TelemetryMessage>(&polled)) {
      if (auto* wanted = std::get_if<Wanted>(message)) return *wanted;
    }
  }
  return std::nullopt;
}

std::vector<std::unique_ptr<telemetry::TelemetrySource>> sources_for(
    const gaugelet::acc::PageNames& names) {
  std::vector<std::unique_ptr<telemetry::TelemetrySource>> sources;
  sources.push_back(telemetry::make_acc_source(names));
  sources.push_back(telemetry::make_ac_evo_source(names));
  return sources;
}

TEST(AccProvider, AccSessionStartsConvertsEndsAndTheSearchFindsAcEvoNext) {
  const std::string prefix = testing::unique_prefix();
  telemetry::TelemetryProvider provider(sources_for(prefixed_page_names(prefix)));
  auto receiver = provider.subscribe_telemetry();

  ChildProcess acc({FAKE_ACC_PATH, "--prefix", prefix, "--drive", "steady"});
  const auto start = next_of<telemetry::StartSession>(receiver, 2s + 500ms);
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->info, (telemetry::SessionInfo{telemetry::Game::AssettoCorsaCompetizione, 0}));

  auto state = next_of<telemetry::CarState>(receiver, 1s);
  ASSERT_TRUE(state.has_value());
  state = next_of<telemetry::CarState>(receiver, 1s);  // a later sample: no heading change
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->lap, 2u);
  EXPECT_EQ(state->speed_kph, 150.f);
  EXPECT_EQ(state->rpm, 6000);
  EXPECT_EQ(state->gear, 3);
  EXPECT_FALSE(state->abs);
  EXPECT_EQ(state->yaw_delta, 0.f);
  EXPECT_EQ(state->heading, (telemetry::Angle{30.f * 0.017453292f, 30.f}));
  EXPECT_EQ(state->velocity_vector, (telemetry::VelocityVector{1.f, 2.f, 3.f}));
  EXPECT_EQ(state->acceleration_vector.lateral, (telemetry::Acceleration{0.5f * 9.81f, 0.5f}));
  EXPECT_EQ(state->acceleration_vector.longitudinal,
            (telemetry::Acceleration{-0.25f * 9.81f, -0.25f}));
  EXPECT_EQ(state->wheels.front_left, (telemetry::WheelState{0.1f, 2.f, 0.03f}));
  EXPECT_EQ(state->driver_input.throttle_position, 0.6f);
  EXPECT_EQ(state->driver_input.brake_position, 0.1f);
  EXPECT_EQ(state->driver_input.steering_angle.degrees, 60.f);  // 0.25 of car 2's 240 degrees
  EXPECT_GT(state->ms_since_epoch, 1'600'000'000'000u);
  EXPECT_EQ(provider.current_session(), start->info);

  EXPECT_EQ(acc.stop(), 0);
  EXPECT_TRUE(next_of<telemetry::StopSession>(receiver, 2s).has_value());

  ChildProcess evo({FAKE_ACC_PATH, "--prefix", prefix, "--drive", "steady", "--variant", "evo"});
  const auto evo_start = next_of<telemetry::StartSession>(receiver, 3s);
  ASSERT_TRUE(evo_start.has_value());
  EXPECT_EQ(evo_start->info, (telemetry::SessionInfo{telemetry::Game::AssettoCorsaEvo, 0}));
  state = next_of<telemetry::CarState>(receiver, 1s);
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->speed_kph, 150.f);
  EXPECT_EQ(state->gear, 3);
  EXPECT_EQ(state->driver_input, telemetry::DriverInput{});
}

TEST(AccProvider, NothingIsAnnouncedWhileNoGameRuns) {
  telemetry::TelemetryProvider provider(sources_for(prefixed_page_names(testing::unique_prefix())));
  auto receiver = provider.subscribe_telemetry();
  EXPECT_FALSE(next_of<telemetry::StartSession>(receiver, 2500ms).has_value());
  EXPECT_FALSE(provider.current_session().has_value());
}

TEST(AccProvider, StepModeStartsTheEngineAtTheNotedInstants) {
  const std::string prefix = testing::unique_prefix();
  telemetry::TelemetryProvider provider(sources_for(prefixed_page_names(prefix)));
  auto receiver = provider.subscribe_telemetry();
  ChildProcess acc({FAKE_ACC_PATH, "--prefix", prefix, "--steps", "20"});
  const auto seen = fake_common::testing::watch_steps(acc, receiver, 3);
  EXPECT_EQ(fake_common::testing::check_steps(seen, 3), "");
}

TEST(AccProvider, StepCountMustBeAPositiveWholeNumber) {
  EXPECT_EQ(fake_common::testing::accepted_bad_step_counts(
                {FAKE_ACC_PATH, "--prefix", testing::unique_prefix()}),
            "");
}

}  // namespace
}  // namespace fake_acc
