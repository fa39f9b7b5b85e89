// The telemetry provider finds an Assetto Corsa session served by the fake game on a loopback
// port, broadcasts its car records as car states, ends the session when the game falls silent
// (dismissing the game) and starts searching again.
#include <gtest/gtest.h>

#include <ctime>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "fake_common/testing/child_process.hpp"
#include "fake_common/testing/provider_session.hpp"
#include "fake_common/testing/step_session.hpp"
#include "gaugelet/udp_socket.hpp"
#include "telemetry/provider.hpp"
#include "telemetry/sources/ac_udp.hpp"

namespace {

using namespace std::chrono_literals;
using fake_common::testing::ChildProcess;
using fake_common::testing::free_port;
using fake_common::testing::next_message;
using telemetry::CarState;
using telemetry::Clock;
using telemetry::TelemetryMessage;

// The steady drive of the fake game, converted by hand.
void expect_steady_car_state(const CarState& s) {
  EXPECT_EQ(s.lap, 2u);
  EXPECT_EQ(s.speed_kph, 123.5f);
  EXPECT_EQ(s.rpm, 6500);  // 6500.7 truncated
  EXPECT_EQ(s.gear, 3);
  EXPECT_TRUE(s.abs);
  EXPECT_EQ(s.yaw_delta, 0.0f);
  EXPECT_EQ(s.heading, telemetry::Angle{});
  EXPECT_EQ(s.velocity_vector, telemetry::VelocityVector{});
  EXPECT_EQ(s.wheels.front_left, (telemetry::WheelState{0.1f, 1.0f, 0.01f}));
  EXPECT_EQ(s.wheels.front_right, (telemetry::WheelState{0.2f, 2.0f, 0.02f}));
  EXPECT_EQ(s.wheels.rear_left, (telemetry::WheelState{0.3f, 3.0f, 0.03f}));
  EXPECT_EQ(s.wheels.rear_right, (telemetry::WheelState{0.4f, 4.0f, 0.04f}));
  EXPECT_EQ(s.acceleration_vector.lateral.g, 0.5f);
  EXPECT_FLOAT_EQ(s.acceleration_vector.lateral.m_s_2, 4.905f);
  EXPECT_EQ(s.acceleration_vector.longitudinal.g, -0.25f);
  EXPECT_FLOAT_EQ(s.acceleration_vector.longitudinal.m_s_2, -2.4525f);
  EXPECT_EQ(s.acceleration_vector.vertical.g, 0.125f);
  EXPECT_FLOAT_EQ(s.acceleration_vector.vertical.m_s_2, 1.22625f);
  EXPECT_EQ(s.driver_input.throttle_position, 0.75f);
  EXPECT_EQ(s.driver_input.brake_position, 0.25f);
  EXPECT_EQ(s.driver_input.clutch_position, 0.5f);
  EXPECT_EQ(s.driver_input.steering_angle.degrees, 45.0f);
  EXPECT_FLOAT_EQ(s.driver_input.steering_angle.radians, 0.78539816f);
  EXPECT_GE(s.ms_since_last_update, 0.0);
}

// The provider's sources: the Assetto Corsa source only, talking to the game on `port`.
std::vector<std::unique_ptr<telemetry::TelemetrySource>> ac_source_on(std::uint16_t port) {
  telemetry::AcSourceOptions options;
  options.client.game = {asio::ip::address_v4::loopback(), port};
  std::vector<std::unique_ptr<telemetry::TelemetrySource>> sources;
  sources.push_back(telemetry::make_ac_source(options));
  return sources;
}

TEST(AcSession, FoundReadAndEndedBySilence) {
  const std::uint16_t port = free_port();
  ChildProcess game({FAKE_AC_PATH, "--port", std::to_string(port), "--drive", "steady", "--rate",
                     "100", "--stream-seconds", "3"});
  ASSERT_EQ(game.read_line(5000ms), "listening " + std::to_string(port));

  telemetry::TelemetryProvider provider(ac_source_on(port));
  auto receiver = provider.subscribe_telemetry();

  const auto start = next_message(receiver, 15s);
  ASSERT_TRUE(start.has_value());
  ASSERT_TRUE(std::holds_alternative<telemetry::StartSession>(*start));
  EXPECT_EQ(std::get<telemetry::StartSession>(*start).info,
            (telemetry::SessionInfo{telemetry::Game::AssettoCorsa, 0}));
  EXPECT_TRUE(game.wait_for_line("handshake", 1000ms));
  EXPECT_TRUE(game.wait_for_line("subscribe", 1000ms));

  int car_states = 0;
  std::optional<TelemetryMessage> message;
  while ((message = next_message(receiver, 10s)) && std::holds_alternative<CarState>(*message)) {
    if (car_states++ < 20) expect_steady_car_state(std::get<CarState>(*message));
  }
  EXPECT_GE(car_states, 20);
  ASSERT_TRUE(message.has_value());
  EXPECT_TRUE(std::holds_alternative<telemetry::StopSession>(*message));

  // The ended session's client dismissed the game; the new search handshakes again.
  EXPECT_TRUE(game.wait_for_line("dismiss", 10000ms));
  EXPECT_TRUE(game.wait_for_line("handshake", 10000ms));
  EXPECT_FALSE(provider.current_session().has_value());
}

double process_cpu_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The game sends every record ten times (100 datagrams a second, 10 new records) with NaN in a
// field: the repeats are the same bytes, so they are no new samples, and the read loop waits for
// the next record instead of publishing the same one every 8 ms at a full core.
TEST(AcSession, ARepeatedRecordHoldingNanIsNoNewSample) {
  const std::uint16_t port = free_port();
  ChildProcess game({FAKE_AC_PATH, "--port", std::to_string(port), "--drive", "steady", "--rate",
                     "100", "--repeat", "10", "--nan", "on"});
  ASSERT_EQ(game.read_line(5000ms), "listening " + std::to_string(port));

  telemetry::TelemetryProvider provider(ac_source_on(port));
  auto receiver = provider.subscribe_telemetry();
  const auto start = next_message(receiver, 15s);
  ASSERT_TRUE(start && std::holds_alternative<telemetry::StartSession>(*start));

  const auto window = 2s;
  const double cpu_before = process_cpu_seconds();
  const auto end = Clock::now() + window;
  int car_states = 0;
  while (Clock::now() < end) {
    const auto message = next_message(receiver, end - Clock::now());
    if (!message) break;
    ASSERT_TRUE(std::holds_alternative<CarState>(*message));
    ++car_states;
  }
  const double cpu = process_cpu_seconds() - cpu_before;
  std::cout << "car states in 2 s: " << car_states << ", CPU: " << cpu << " s\n";
  // About 20 new records come in the window; a copy every 8 ms would be about 250.
  EXPECT_GE(car_states, 10);
  EXPECT_LE(car_states, 40);
  EXPECT_LT(cpu, 1.0);  // generous: a spinning read loop takes about the whole 2 s
}

TEST(AcSession, StepModeStartsTheEngineAtTheNotedInstantsOnceSubscribed) {
  const std::uint16_t port = free_port();
  ChildProcess game({FAKE_AC_PATH, "--port", std::to_string(port), "--steps", "20"});
  ASSERT_EQ(game.read_line(5000ms), "listening " + std::to_string(port));
  telemetry::TelemetryProvider provider(ac_source_on(port));
  auto receiver = provider.subscribe_telemetry();
  const auto seen = fake_common::testing::watch_steps(game, receiver, 3);
  EXPECT_EQ(fake_common::testing::check_steps(seen, 3), "");
}

TEST(AcSession, StepCountMustBeAPositiveWholeNumber) {
  EXPECT_EQ(fake_common::testing::accepted_bad_step_counts({FAKE_AC_PATH, "--port", "0"}), "");
}

}  // namespace
