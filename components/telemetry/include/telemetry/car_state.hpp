/*
 * Plain value types for one telemetry sample, for the session that frames a stream of samples, for
 * the message broadcast for them, and for the errors of reading them. Each struct compares member
 * by member through a defaulted ==, which the round-trip checks of the JSON text rely on.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace telemetry {

// The supported games, stored in one byte.
enum class Game : std::uint8_t {
  // The numbers are explicit, so a stored byte keeps naming the same game.
  AssettoCorsa = 0,
  AssettoCorsaCompetizione = 1,
  AssettoCorsaEvo = 2,
  IRacing = 3,
  F1_24 = 4,
};

struct SessionInfo {
  Game game = Game::AssettoCorsa;
  std::uint8_t telemetry_version = 0;
  bool operator==(const SessionInfo&) const = default;
};

struct Angle {
  // Both units are stored side by side, and nothing here keeps them consistent.
  float radians = 0;
  float degrees = 0;
  bool operator==(const Angle&) const = default;
};

struct VelocityVector {
  float x = 0;
  float y = 0;
  float z = 0;
  bool operator==(const VelocityVector&) const = default;
};

struct WheelState {
  float slip = 0;
  float slip_angle = 0;
  float suspension_travel = 0;
  bool operator==(const WheelState&) const = default;
};

struct Wheels {
  WheelState front_left;
  WheelState front_right;
  WheelState rear_left;
  WheelState rear_right;
  bool operator==(const Wheels&) const = default;
};

struct Acceleration {
  // Both m/s² and g are stored, and each is independent of the other.
  float m_s_2 = 0;
  float g = 0;
  bool operator==(const Acceleration&) const = default;
};

struct AccelerationVector {
  Acceleration lateral;
  Acceleration longitudinal;
  Acceleration vertical;
  bool operator==(const AccelerationVector&) const = default;
};

struct DriverInput {
  float throttle_position = 0;
  float brake_position = 0;
  Angle steering_angle;
  float clutch_position = 0;
  bool operator==(const DriverInput&) const = default;
};

// One sample of the car. Field order is the order of its JSON text.
struct CarState {
  std::uint32_t lap = 0;
  double ms_since_last_update = 0;
  // unsigned __int128 is a GCC and Clang extension, not standard C++.
  unsigned __int128 ms_since_epoch = 0;
  float speed_kph = 0;
  std::int32_t rpm = 0;
  // Empty means the sample carries no gear.
  std::optional<std::int32_t> gear;
  bool abs = false;
  float yaw_delta = 0;
  Angle heading;
  VelocityVector velocity_vector;
  Wheels wheels;
  AccelerationVector acceleration_vector;
  DriverInput driver_input;
  bool operator==(const CarState&) const = default;
};

struct StartSession {
  SessionInfo info;
  bool operator==(const StartSession&) const = default;
};
struct StopSession {
  bool operator==(const StopSession&) const = default;
};

// The broadcast item: StartSession | CarState | StopSession, in this order.
using TelemetryMessage = std::variant<StartSession, CarState, StopSession>;

enum class TelemetryErrorKind : std::uint8_t {
  ClientGoneAway = 0,      // nothing to read from: no reader, or a replay without a file
  TelemetryReadError = 1,  // reading failed
};

struct TelemetryError {
  std::string message;
  // A TelemetryError built without a kind counts as a read error.
  TelemetryErrorKind kind = TelemetryErrorKind::TelemetryReadError;
  bool operator==(const TelemetryError&) const = default;
};

}  // namespace telemetry
