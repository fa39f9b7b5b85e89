/*
 * Runs the fake game as a child process (FAKE_IRACING_PATH) and watches it from outside. The first
 * test follows a telemetry provider that has only the source iracing_only builds. The provider
 * must start a session once the page appears, deliver car states with fixed values from the steady
 * script and end the session when the game exits. It must then start again for a second game
 * process. Other tests check that the page is removed on SIGINT, that step mode reaches its noted
 * steps and that bad step counts are refused. Shared-memory checks use the page's POSIX name.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "concurrency/testing/eventually.hpp"
#include "fake_common/testing/child_process.hpp"
#include "fake_common/testing/step_session.hpp"
#include "telemetry/provider.hpp"
#include "telemetry/sources/iracing_source.hpp"

namespace {

using namespace std::chrono_literals;
using fake_common::testing::ChildProcess;
using telemetry::CarState;
using telemetry::Clock;
using telemetry::TelemetryMessage;

bool page_exists() {
  // The page is opened read-only only to test whether the name exists, and is closed at once.
  const int fd = shm_open("/IRSDKMemMapFileName", O_RDONLY, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool wait_for_page(bool present, Clock::duration within) {
  // eventually retries the check until it matches `present` or `within` runs out.
  return concurrency::testing::eventually([&] { return page_exists() == present; }, within);
}

// The next message other than a car state, within `within`; car states met on the way are kept.
std::optional<TelemetryMessage> next_frame_message(telemetry::TelemetryProvider::Receiver& rx,
                                                   Clock::duration within,
                                                   std::vector<CarState>* states = nullptr) {
  const auto until = Clock::now() + within;
  // The loop is bounded by one deadline for the whole search, not by one wait per message. Polls
  // that yield no telemetry message are skipped.
  while (Clock::now() < until) {
    auto polled = rx.recv_for(until - Clock::now());
    auto* message = std::get_if<TelemetryMessage>(&polled);
    if (!message) continue;
    if (auto* state = std::get_if<CarState>(message)) {
      if (states) states->push_back(*state);
      continue;
    }
    return *message;
  }
  return std::nullopt;
}

// Returns early at the deadline with fewer than `count` states, which the callers' size checks
// then report.
std::vector<CarState> collect_states(telemetry::TelemetryProvider::Receiver& rx, std::size_t count,
                                     Clock::duration within) {
  std::vector<CarState> states;
  const auto until = Clock::now() + within;
  while (states.size() < count && Clock::now() < until) {
    auto polled = rx.recv_for(until - Clock::now());
    if (auto* message = std::get_if<TelemetryMessage>(&polled)) {
      if (auto* state = std::get_if<CarState>(message)) states.push_back(*state);
    }
  }
  return states;
}

std::vector<std::unique_ptr<telemetry::TelemetrySource>> iracing_only() {
  std::vector<std::unique_ptr<telemetry::TelemetrySource>> sources;
  sources.push_back(telemetry::make_iracing_source());
  return sources;
}

TEST(IRacingSession, ProviderFollowsTheFakeGameInAndOut) {
  ChildProcess game({FAKE_IRACING_PATH, "--script", "steady"});
  // The test waits for the page before building the provider, so the first message it reads is the
  // session start.
  ASSERT_TRUE(wait_for_page(true, 5s));

  telemetry::TelemetryProvider provider(iracing_only());
  auto rx = provider.subscribe_telemetry();

  const auto start = next_frame_message(rx, 2s);
  ASSERT_TRUE(start.has_value()) << "no session within 2 s";
  ASSERT_TRUE(std::holds_alternative<telemetry::StartSession>(*start));
  EXPECT_EQ(std::get<telemetry::StartSession>(*start).info,
            (telemetry::SessionInfo{telemetry::Game::IRacing, 0}));
  EXPECT_EQ(provider.current_session(), (telemetry::SessionInfo{telemetry::Game::IRacing, 0}));

  // Ten states must arrive within three seconds, and each is expected to carry the same values.
  const auto states = collect_states(rx, 10, 3s);
  ASSERT_EQ(states.size(), 10u);
  // Wall-clock milliseconds now. Each state's timestamp must fall within the last 60 seconds and
  // not after this moment.
  const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  for (std::size_t i = 0; i < states.size(); ++i) {
    const CarState& s = states[i];
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(s.speed_kph, 72.0f);
    EXPECT_EQ(s.rpm, 6280);
    EXPECT_EQ(s.gear, 3);
    EXPECT_EQ(s.lap, 2u);
    EXPECT_TRUE(s.abs);
    EXPECT_EQ(s.yaw_delta, 0.0f);
    EXPECT_EQ(s.heading.radians, 1.0f);
    // 1 rad is 57.29578 degrees.
    EXPECT_FLOAT_EQ(s.heading.degrees, 57.29578f);
    EXPECT_EQ(s.velocity_vector, (telemetry::VelocityVector{20.0f, 0.5f, -0.25f}));
    // 0.981 m/s² equals the 0.1 g checked next.
    EXPECT_FLOAT_EQ(s.acceleration_vector.lateral.m_s_2, 0.981f);
    EXPECT_FLOAT_EQ(s.acceleration_vector.lateral.g, 0.1f);
    EXPECT_FLOAT_EQ(s.acceleration_vector.longitudinal.g, -0.2f);
    EXPECT_FLOAT_EQ(s.acceleration_vector.vertical.g, 1.0f);
    EXPECT_FLOAT_EQ(s.wheels.front_left.suspension_travel, 0.05f);  // rumble pitch 0: shock
    EXPECT_EQ(s.wheels.front_right.suspension_travel, 40.0f);
    EXPECT_EQ(s.wheels.rear_left.suspension_travel, 0.0f);
    EXPECT_EQ(s.wheels.front_left.slip, 0.0f);
    EXPECT_EQ(s.driver_input.throttle_position, 0.75f);
    EXPECT_EQ(s.driver_input.brake_position, 0.25f);
    EXPECT_EQ(s.driver_input.steering_angle.radians, -0.5f);
    EXPECT_GT(s.ms_since_last_update, 0.0);
    EXPECT_LE(static_cast<std::int64_t>(s.ms_since_epoch), now_ms);
    EXPECT_GT(static_cast<std::int64_t>(s.ms_since_epoch), now_ms - 60'000);
    if (i > 0) {
      // Only later states must have a gap under one second. The first gap is checked only to be
      // positive.
      EXPECT_LT(s.ms_since_last_update, 1000.0);
    }
  }

  // The game goes away: the session ends and the search starts again.
  EXPECT_EQ(game.stop(), 0);
  // A child that exits with status 0 has already unlinked its page.
  EXPECT_FALSE(page_exists());
  const auto stop = next_frame_message(rx, 3s);
  ASSERT_TRUE(stop.has_value()) << "no StopSession after the game ended";
  EXPECT_TRUE(std::holds_alternative<telemetry::StopSession>(*stop));

  // No wait for the page here. The four-second window for the new start message covers the second
  // game's start-up.
  ChildProcess again({FAKE_IRACING_PATH, "--script", "drive"});
  const auto restart = next_frame_message(rx, 4s);
  ASSERT_TRUE(restart.has_value()) << "no new session after the game came back";
  EXPECT_TRUE(std::holds_alternative<telemetry::StartSession>(*restart));
  EXPECT_EQ(collect_states(rx, 3, 3s).size(), 3u);
}

TEST(IRacingSession, FakeGameRemovesItsPageOnSigint) {
  ChildProcess game({FAKE_IRACING_PATH, "--script", "drive"});
  ASSERT_TRUE(wait_for_page(true, 5s));
  // SIGINT must still let the child exit with status 0, and its page must disappear within two
  // seconds.
  EXPECT_EQ(game.stop(SIGINT), 0);
  EXPECT_TRUE(wait_for_page(false, 2s));
}

TEST(IRacingSession, StepModeStartsTheEngineAtTheNotedInstants) {
  ChildProcess game({FAKE_IRACING_PATH, "--steps", "20"});
  telemetry::TelemetryProvider provider(iracing_only());
  auto receiver = provider.subscribe_telemetry();
  const auto seen = fake_common::testing::watch_steps(game, receiver, 3);
  // An empty string is the passing result.
  EXPECT_EQ(fake_common::testing::check_steps(seen, 3), "");
}

TEST(IRacingSession, StepCountMustBeAPositiveWholeNumber) {
  // An empty string is the passing result.
  EXPECT_EQ(fake_common::testing::accepted_bad_step_counts({FAKE_IRACING_PATH}), "");
}

}  // namespace
