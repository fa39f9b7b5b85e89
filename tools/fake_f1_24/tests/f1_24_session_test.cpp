// The telemetry provider finds an F1 24 session from the settings file that the fake game writes
// into a test Documents folder, broadcasts its packets as car states, ends the session when the
// game falls silent and finds the game again when it comes back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "drive.hpp"
#include "f1_wire.hpp"
#include "fake_common/testing/child_process.hpp"
#include "fake_common/testing/provider_session.hpp"
#include "fake_common/testing/step_session.hpp"
#include "telemetry/provider.hpp"
#include "telemetry/sources/f1_24.hpp"
#include "telemetry/sources/f1_24_convert.hpp"

namespace {

using namespace std::chrono_literals;
using fake_common::testing::ChildProcess;
using fake_common::testing::free_port;
using fake_common::testing::next_message;
using telemetry::CarState;
using telemetry::Clock;
using telemetry::TelemetryMessage;

// The steady drive of the fake game, converted by hand (wheel arrays in the game run rear left,
// rear right, front left, front right on surfaces 0, 1, 9 and 11).
void expect_steady_car_state(const CarState& s) {
  EXPECT_EQ(s.lap, 0u);
  EXPECT_EQ(s.speed_kph, 250.0f);
  EXPECT_EQ(s.rpm, 11000);
  EXPECT_EQ(s.gear, 6);
  EXPECT_FALSE(s.abs);
  EXPECT_EQ(s.acceleration_vector, telemetry::AccelerationVector{});
  EXPECT_EQ(s.driver_input.throttle_position, 0.75f);
  EXPECT_EQ(s.driver_input.brake_position, 0.125f);
  EXPECT_EQ(s.driver_input.clutch_position, 0.0f);
  EXPECT_EQ(s.driver_input.steering_angle.degrees, 60.0f);
  EXPECT_FLOAT_EQ(s.driver_input.steering_angle.radians, 1.0471975f);
  const struct {
    telemetry::WheelState actual;
    telemetry::WheelState expected;
  } wheels[] = {
      {s.wheels.rear_left, {1.0f, 0.1f, 0.01f}},     // |-10| / 1000 * 1.0
      {s.wheels.rear_right, {2.0f, 0.2f, 0.03f}},    // 20 / 1000 * 1.5
      {s.wheels.front_left, {3.0f, 0.3f, 0.045f}},   // |-30| / 1000 * 1.5
      {s.wheels.front_right, {4.0f, 0.4f, 0.052f}},  // 40 / 1000 * 1.3
  };
  for (const auto& w : wheels) {
    EXPECT_FLOAT_EQ(w.actual.slip, w.expected.slip);
    EXPECT_FLOAT_EQ(w.actual.slip_angle, w.expected.slip_angle);
    EXPECT_FLOAT_EQ(w.actual.suspension_travel, w.expected.suspension_travel);
  }
}

class F124Session : public testing::Test {
 protected:
  void SetUp() override {
    documents_ =
        std::filesystem::temp_directory_path() / ("f1-session-test-" + std::to_string(::getpid()));
    setenv("XDG_DOCUMENTS_DIR", documents_.c_str(), 1);
    port_ = free_port();
  }
  void TearDown() override { std::filesystem::remove_all(documents_); }

  std::vector<std::string> game_command(const std::string& seconds) const {
    return {FAKE_F1_24_PATH,
            "--documents",
            documents_.string(),
            "--port",
            std::to_string(port_),
            "--drive",
            "steady",
            "--rate",
            "60",
            "--seconds",
            seconds};
  }

  std::filesystem::path documents_;
  std::uint16_t port_ = 0;
};

TEST_F(F124Session, FoundFromTheSettingsFileReadAndEndedBySilence) {
  ChildProcess game(game_command("4"));
  ASSERT_TRUE(game.read_line(5000ms).has_value());  // the settings line

  std::vector<std::unique_ptr<telemetry::TelemetrySource>> sources;
  sources.push_back(telemetry::make_f1_24_source());
  telemetry::TelemetryProvider provider(std::move(sources));
  auto receiver = provider.subscribe_telemetry();

  const auto start = next_message(receiver, 20s);
  ASSERT_TRUE(start.has_value());
  ASSERT_TRUE(std::holds_alternative<telemetry::StartSession>(*start));
  EXPECT_EQ(std::get<telemetry::StartSession>(*start).info,
            (telemetry::SessionInfo{telemetry::Game::F1_24, 0}));

  // Once both packets have come, every car state holds the steady drive, until the game stops
  // and the snapshot is zeroed.
  int checked = 0;
  std::optional<TelemetryMessage> message;
  while ((message = next_message(receiver, 10s)) && std::holds_alternative<CarState>(*message)) {
    const auto& state = std::get<CarState>(*message);
    if (state.speed_kph != 0 && state.wheels.rear_left.slip != 0 && checked < 20) {
      expect_steady_car_state(state);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 20);
  ASSERT_TRUE(message.has_value());
  EXPECT_TRUE(std::holds_alternative<telemetry::StopSession>(*message));

  // The search goes on: a game that sends again is found again.
  game.wait();
  ChildProcess again(game_command("30"));
  const auto restart = next_message(receiver, 20s);
  ASSERT_TRUE(restart.has_value());
  EXPECT_TRUE(std::holds_alternative<telemetry::StartSession>(*restart));
}

TEST(F124FakeGame, ScriptedDrivePacketsConvertBackToTheDrive) {
  for (const double seconds : {1.0, 20.0, 33.0, 42.5, 55.0}) {
    const CarState drive = fake_udp::scripted_car_state(seconds);
    const auto sent = fake_f1_24::state_from_car_state(drive);
    gaugelet::f1_24::F124State received;
    const fake_f1_24::Frame frame{.number = 7, .session_time = 1.0f, .player_car_index = 5};
    ASSERT_EQ(gaugelet::f1_24::apply_f1_24_datagram(
                  received, fake_f1_24::car_telemetry_packet(sent.car_telemetry, frame)),
              gaugelet::f1_24::PacketOutcome::CarTelemetry);
    ASSERT_EQ(gaugelet::f1_24::apply_f1_24_datagram(
                  received, fake_f1_24::motion_ex_packet(sent.motion, frame)),
              gaugelet::f1_24::PacketOutcome::MotionEx);
    const CarState back = telemetry::f1_24_state_to_car_state(received, 0, 0);
    EXPECT_NEAR(back.speed_kph, drive.speed_kph, 0.5f) << seconds;
    EXPECT_EQ(back.gear, drive.gear) << seconds;
    EXPECT_EQ(back.rpm, drive.rpm) << seconds;
    EXPECT_FLOAT_EQ(back.driver_input.steering_angle.degrees,
                    drive.driver_input.steering_angle.degrees)
        << seconds;
    EXPECT_FLOAT_EQ(back.wheels.rear_right.slip, drive.wheels.rear_right.slip) << seconds;
    EXPECT_FLOAT_EQ(back.wheels.front_left.suspension_travel,
                    drive.wheels.front_left.suspension_travel)
        << seconds;
  }
}

TEST_F(F124Session, StepModeStartsTheEngineAtTheNotedInstants) {
  ChildProcess game({FAKE_F1_24_PATH, "--documents", documents_.string(), "--port",
                     std::to_string(port_), "--steps", "20"});
  ASSERT_TRUE(game.read_line(5000ms).has_value());  // the settings line
  ASSERT_TRUE(game.read_line(5000ms).has_value());  // the port line
  std::vector<std::unique_ptr<telemetry::TelemetrySource>> sources;
  sources.push_back(telemetry::make_f1_24_source());
  telemetry::TelemetryProvider provider(std::move(sources));
  auto receiver = provider.subscribe_telemetry();
  const auto seen = fake_common::testing::watch_steps(game, receiver, 3);
  EXPECT_EQ(fake_common::testing::check_steps(seen, 3), "");
}

TEST_F(F124Session, StepCountMustBeAPositiveWholeNumber) {
  EXPECT_EQ(fake_common::testing::accepted_bad_step_counts(
                {FAKE_F1_24_PATH, "--documents", documents_.string()}),
            "");
}

}  // namespace
