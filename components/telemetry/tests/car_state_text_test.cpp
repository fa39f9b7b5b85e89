/*
 * Checks the text forms. Each Game has a display name and a debug name, and TelemetryError prints
 * as "kind - message". The debug form of records and messages lists every field in declaration
 * order as `Name { field: value }`, with Some or None for the optional gear.
 */
#include "telemetry/car_state_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using telemetry::Game;

TEST(GameText, DisplayAndDebugNames) {
  const struct {
    Game game;
    const char* display;
    const char* debug;
  } cases[] = {
      {Game::AssettoCorsa, "Assetto Corsa", "AssettoCorsa"},
      {Game::AssettoCorsaCompetizione, "Assetto Corsa Competizione", "AssettoCorsaCompetizione"},
      {Game::AssettoCorsaEvo, "Assetto Corsa Evo", "AssettoCorsaEvo"},
      {Game::IRacing, "iRacing", "IRacing"},
      {Game::F1_24, "F1 24", "F1_24"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(telemetry::display_name(c.game), c.display);
    EXPECT_EQ(telemetry::debug_name(c.game), c.debug);
  }
}

// The kind's name comes first, then a spaced dash, then the message.
TEST(TelemetryErrorText, KindThenMessage) {
  EXPECT_EQ(telemetry::display(telemetry::TelemetryError{
                "could not get sim state", telemetry::TelemetryErrorKind::TelemetryReadError}),
            "TelemetryReadError - could not get sim state");
  EXPECT_EQ(telemetry::display(telemetry::TelemetryError{
                "no reader", telemetry::TelemetryErrorKind::ClientGoneAway}),
            "ClientGoneAway - no reader");
}

TEST(RecordDebugText, SessionInfoAndMessages) {
  const telemetry::SessionInfo info{Game::AssettoCorsaCompetizione, 0};
  EXPECT_EQ(telemetry::debug(info),
            "SessionInfo { game: AssettoCorsaCompetizione, telemetry_version: 0 }");
  // A message prints as its variant name wrapped around its content; StopSession has no content
  // and prints its bare name.
  EXPECT_EQ(telemetry::debug(telemetry::TelemetryMessage{telemetry::StartSession{info}}),
            "StartSession(SessionInfo { game: AssettoCorsaCompetizione, telemetry_version: 0 })");
  EXPECT_EQ(telemetry::debug(telemetry::TelemetryMessage{telemetry::StopSession{}}), "StopSession");
}

TEST(RecordDebugText, CarStateInDeclaredOrder) {
  // The fields cover float formatting. 1e20, 1e16 and 1e-7 print in exponent form, 0.0001 prints
  // plainly, and NaN and -inf print by name. Unset fields print as 0.0, with a decimal point even
  // for whole values.
  telemetry::CarState s;
  s.lap = 2;
  s.ms_since_last_update = 16.5;
  s.ms_since_epoch = static_cast<unsigned __int128>(1) << 64;
  s.speed_kph = 1e20f;
  s.rpm = -1;
  s.gear = 3;
  s.yaw_delta = 1e-7f;
  s.heading = {0.0001f, std::numeric_limits<float>::quiet_NaN()};
  s.velocity_vector = {-std::numeric_limits<float>::infinity(), 1e16f, 0.1f};
  const std::string zero_wheel =
      "WheelState { slip: 0.0, slip_angle: 0.0, suspension_travel: 0.0 }";
  const std::string zero_acceleration = "Acceleration { m_s_2: 0.0, g: 0.0 }";
  const std::string expected =
      "CarState { lap: 2, ms_since_last_update: 16.5, ms_since_epoch: 18446744073709551616, "
      "speed_kph: 1e20, rpm: -1, gear: Some(3), abs: false, yaw_delta: 1e-7, "
      "heading: Angle { radians: 0.0001, degrees: NaN }, "
      "velocity_vector: VelocityVector { x: -inf, y: 1e16, z: 0.1 }, "
      "wheels: Wheels { front_left: " +
      zero_wheel + ", front_right: " + zero_wheel + ", rear_left: " + zero_wheel +
      ", rear_right: " + zero_wheel +
      " }, "
      "acceleration_vector: AccelerationVector { lateral: " +
      zero_acceleration + ", longitudinal: " + zero_acceleration +
      ", vertical: " + zero_acceleration +
      " }, "
      "driver_input: DriverInput { throttle_position: 0.0, brake_position: 0.0, "
      "steering_angle: Angle { radians: 0.0, degrees: 0.0 }, clutch_position: 0.0 } }";
  EXPECT_EQ(telemetry::debug(s), expected);
  // With gear reset, the debug text must show None for it.
  s.gear.reset();
  EXPECT_NE(telemetry::debug(telemetry::TelemetryMessage{s}).find("gear: None, "),
            std::string::npos);
  // rfind starting at position 0 can only match at the very start, so this checks that the text
  // begins with CarState( followed by the record.
  EXPECT_EQ(telemetry::debug(telemetry::TelemetryMessage{s}).rfind("CarState(CarState { lap: 2", 0),
            0u);
}

}  // namespace
